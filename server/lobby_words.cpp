/*
 * Holds the lobby's lines as UTF-8 in the order of TLobbyWord and hands each out as CP932 bytes,
 * converting the whole table once on first use.
 */
#include "lobby_words.h"

#include <array>
#include <cstddef>
#include <string>

#include "cp932_text.h"

namespace qxlobby {
namespace {

// kCount sizes both tables, so each TLobbyWord indexes its own line and a new word needs its line
// at the same place below.
constexpr std::size_t kWords = static_cast<std::size_t>(TLobbyWord::kCount);

// In the order of TLobbyWord, as UTF-8; written once in Shift-JIS.
constexpr std::array<const char*, kWords> kUtf8 = {
    "ロビーへようこそ",
    "ログアウトしました",
    "部屋をロビーに登録しました",
    "部屋に入室しました",
    "部屋から退出しました",
    "リクエストを取り消しました",
    "取り消されたリクエストです",
    "リクエストがありません",
    "知らないリクエストです",
    "ログインしていません（もう一度ログインしてください）",
    "値が正しくありません: ",
    "名前がありません",
    "その名前はもうロビーにいます。別の名前にしてください",
    "名前に読めない文字があります",
    "名前に制御文字は使えません",
    "名前の前後に空白は使えません",
    "名前に「 > 」やそれに似た記号は使えません",
    "名前にロビーのお知らせの言葉（さんがログインしました など）は使えません",
    "ロビーが満員です",
    "このアドレスからのログインが多すぎます",
    "ロビーが混んでいます。ひとつのアドレスからひとりまでです",
    "ロビーサーバーで障害が起きました",
    "部屋のパスワードが長すぎます",
    "パスワードを試す回数が多すぎます。しばらく待ってください",
    "部屋にはそれより多くのメンバーがいます",
    "先に自分の部屋を閉じてください",
    "その部屋はありません",
    "部屋が満員です",
    "部屋のパスワードが違います",
    "チャットは自分の名前で始まります",
    "チャットが多すぎます。しばらく待ってください",
    " さんがログインしました",
    " さんがログアウトしました",
};

}  // namespace

std::string_view Said(TLobbyWord word) {
  // A function-local static is initialised once, even with callers on several threads, and lives
  // to program end, so the views Said returns stay valid.
  static const std::array<std::string, kWords> kSjis = [] {
    std::array<std::string, kWords> sjis;
    for (std::size_t i = 0; i < kWords; ++i) {
      sjis[i] = EncodeCp932(kUtf8[i]);
    }
    return sjis;
  }();
  return kSjis[static_cast<std::size_t>(word)];
}

}  // namespace qxlobby
