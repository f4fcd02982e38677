#!/usr/bin/env python3
"""Writes seed inputs for lobby_fuzz into the folder given: a login, polls, a
chat, a locked room entered with the right and a wrong password, a room
closed, a logout and a time-out, names that read alike (in width, case, script or
look) or break the rules, and requests withdrawn before and after they came, and
one sent again after its withdrawal undid it (see lobby_fuzz.cpp for the format)."""
import os
import sys


def request(address, seconds, fields):
    control = bytes([(seconds << 2) | address])
    return control + b"\n".join(f"{k}={v}".encode("cp932") for k, v in fields)


def login(address, name):
    return request(address, 1, [("q", "login"), ("qx_name", name), ("qx_dt0", "5"),
                                ("ch_ms", name + " さんがログインしました"), ("ch_ln", "0")])


def session(address, seconds, word, *fields):
    return request(address, seconds, [("q", word), ("qx_id", "$i"), ("qx_key", "$k"), *fields])


SEEDS = {
    "login_poll_chat": [login(0, "alice"), session(0, 8, "lcheck", ("ch_ln", "1")),
                        session(0, 1, "lcheck", ("ch_ms", "alice > やあ"), ("ch_ln", "1"))],
    "locked_room": [login(0, "host"), session(0, 1, "rmmake", ("qx_rmax", "2"), ("qx_rpass", "kagi")),
                    login(1, "guest"), session(1, 1, "rmin", ("qx_rid", "$h"), ("qx_rpass", "nope")),
                    session(1, 1, "rmin", ("qx_rid", "$h"), ("qx_rpass", "kagi")),
                    session(0, 1, "rmclose"), session(1, 1, "logout", ("ch_ms", "bye"))],
    "time_out": [login(2, "quiet"), login(3, "talker"), session(3, 40, "lcheck"),
                 session(3, 40, "lcheck"), session(3, 1, "rmmake", ("qx_rmax", "9"))],
    "names": [login(0, "Alice"), login(1, "ＡＬＩＣＥ"), login(2, "Alice > pass 1234"),
              login(3, "　"), login(1, "ｱﾘｽ"), login(2, "アリス"), login(3, "Alice①")],
    "look_alike_names": [login(0, "ALICE"), login(1, "АＬＩＣＥ"), login(2, "ΑＬＩＣＥ"),
                         login(3, "ＡＬＩСＥ"), login(0, "ガンマ"), login(1, "カ゛ンマ"),
                         login(2, "Alice\ue000"), login(3, "Bob さんがログアウトしました"),
                         login(0, "Alice 〉 hi"), login(1, "Alice ≫ hi"), login(2, "B0b")],
    "withdrawn": [request(0, 1, [("q", "withdraw"), ("qx_tkt", "t1")]),
                  request(0, 1, [("q", "login"), ("qx_name", "ghost"), ("qx_tkt", "t1")]),
                  request(1, 1, [("q", "login"), ("qx_name", "host"), ("qx_tkt", "t2")]),
                  session(1, 1, "rmmake", ("qx_rmax", "2"), ("qx_tkt", "t3")),
                  login(2, "guest"), session(2, 1, "rmin", ("qx_rid", "$h"), ("qx_tkt", "t4")),
                  request(2, 1, [("q", "withdraw"), ("qx_tkt", "t4")]),
                  request(1, 1, [("q", "withdraw"), ("qx_tkt", "t2")]),
                  request(1, 1, [("q", "login"), ("qx_name", "host"), ("qx_tkt", "t2")])],
    "port_check": [request(1, 0, [("q", "tcp"), ("port", "50000")]),
                   request(1, 0, [("q", "udp"), ("port", "51001")])],
}

folder = sys.argv[1]
os.makedirs(folder, exist_ok=True)
for name, requests in SEEDS.items():
    with open(os.path.join(folder, name), "wb") as seed:
        seed.write(b"\n\n".join(requests))
