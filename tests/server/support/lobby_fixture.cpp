/*
 * Runs a TLobbyState in-process as the service would: Ask turns field pairs into a form and hands
 * it to Handle at the fixture's clock, recording reply and log line; Login, WithSession and ErrOf
 * build on those answers.
 */
#include "server/support/lobby_fixture.h"

#include <gtest/gtest.h>

namespace qxlobby::testing {

TLobbySettings TestSettings() {
  TLobbySettings settings;
  settings.LockIterations = kTestLockIterations;
  return settings;
}

TLobbyFixture::TLobbyFixture() : TLobbyFixture(TestSettings()) {}

TLobbyFixture::TLobbyFixture(const TLobbySettings& settings) : state_(settings, kFirstVersion) {}

TLobbyAnswer TLobbyFixture::Ask(const TFields& fields, std::string_view address) {
  TLobbyForm form;
  for (const auto& [name, value] : fields) {
    form.Add(name, value);
  }
  TLobbyAnswer answer = state_.Handle(form, address, now_ms_);
  // Two transcript entries per request, reply first, so Login grows it too.
  transcript_.push_back(answer.Reply.Text());
  transcript_.push_back(answer.LogLine);
  return answer;
}

TSession TLobbyFixture::Login(std::string_view name, std::string_view address) {
  const TLobbyAnswer answer =
      Ask({{"q", "login"}, {"qx_name", std::string(name)}, {"ch_ln", "0"}}, address);
  // A refused login only records a failure and returns empty Id and Key.
  EXPECT_EQ(answer.Reply.Find("err"), "0") << answer.Reply.Text();
  return {std::string(answer.Reply.Find("id").value_or("")),
          std::string(answer.Reply.Find("key").value_or(""))};
}

TFields TLobbyFixture::WithSession(const TSession& session, TFields fields) {
  fields.emplace_back("qx_id", session.Id);
  fields.emplace_back("qx_key", session.Key);
  return fields;
}

TLobbyErr ErrOf(const TLobbyAnswer& answer) {
  const std::string err(answer.Reply.Find("err").value_or("missing"));
  // Matches the decimal text exactly, so "02" or a missing err (read as "missing") fits no value
  // and fails the test.
  for (int value = 0; value <= static_cast<int>(kLastLobbyErr); ++value) {
    if (err == std::to_string(value)) {
      return static_cast<TLobbyErr>(value);
    }
  }
  ADD_FAILURE() << "err is not a known value: " << err;
  return TLobbyErr::kServiceFault;
}

}  // namespace qxlobby::testing
