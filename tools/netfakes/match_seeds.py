#!/usr/bin/env python3
"""Writes the seeds of the match_tcp and udp_dispatch fuzz targets.

    python3 tools/netfakes/match_seeds.py fuzz/corpus

match_tcp: [first state index and flags][split count][splits, u16 each][plain replies], the
replies as the match server sends them. udp_dispatch: [trace watcher kind] then records of [sender][u16 length]
[datagram], the datagrams as the server and the opponent's cabinet send them before the cipher
(the target enciphers the kinds that travel enciphered).
"""
import os
import struct
import sys

# Indices into the target's table of first states: 7, 8, 9, 10, 11, 12, 14, 16, 17, 18.
WAIT_ENTRY, WAIT_OFFER, HOLE_PUNCHING, WAIT_MATCH, WAIT_COURSE_READY = 0, 1, 2, 4, 7
# Bits of the first byte beside the state index: the network clock runs 5 s a pass.
FAST_CLOCK = 0x40


def reply(kind, size, payload=b""):
    return (struct.pack("<Hh", kind, size) + payload).ljust(size, b"\0")


def padded(message):
    return message.ljust((len(message) + 15) // 16 * 16, b"\0")


def offer(port=10016, name=b"S" * 64, nickname=b"N" * 64):
    payload = struct.pack("<IHH12sIB3b", 0x7F000001, port, port, b"", 0x1234, 9, 3, -2, 7)
    return reply(7, 160, payload + name + nickname)


def decision(own=0, key=bytes(range(16))):
    return reply(12, 36, struct.pack("<IIIBBBB", 0x0BADF00D, 0, 0x777, 0x5A, own, 0xFB, 0) + key)


def moved(own=1, key=bytes(range(16, 32))):
    payload = struct.pack("<IHHIIIBBBB", 0x7F000001, 12350, 12349, 0x0BADF00D, 0x1100, 0x2200,
                          0x5A, own, 0xFB, 0) + key
    return reply(11, 44, payload)


def tcp(state, replies, splits=()):
    data = b"".join(padded(r) for r in replies)
    return bytes([state, len(splits)]) + b"".join(struct.pack("<H", s) for s in splits) + data


def trace(send, echo, first=0x2222, second=0x1111, stamp=0xFFFFFFFF):
    return struct.pack("<HHIIIIII", 0x5452, 48, stamp, first, second, send, echo, echo).ljust(48, b"\0")


def udp(kind, records):
    return bytes([kind]) + b"".join(bytes([who]) + struct.pack("<H", len(d)) + d for who, d in records)


def main(root):
    seeds = {
        "match_tcp": {
            "entry_accepted": tcp(WAIT_ENTRY, [reply(2, 4)]),
            "entry_refused": tcp(WAIT_ENTRY, [reply(3, 4)]),
            "offer_in_pieces": tcp(WAIT_OFFER, [offer()], splits=(6, 80, 3)),
            "offer_then_withdrawn": tcp(HOLE_PUNCHING, [reply(15, 4), offer(10048)]),
            "decision": tcp(WAIT_MATCH, [decision()]),
            "decision_bad_index": tcp(WAIT_MATCH, [decision(own=3)]),
            "decision_new_addresses": tcp(WAIT_MATCH, [moved()]),
            "ready_and_course_in_one_read": tcp(WAIT_COURSE_READY,
                                                [reply(17, 4), reply(19, 12, struct.pack("<II", 0x203, 1)),
                                                 reply(21, 8, struct.pack("<I", 123456))]),
            "unknown_type": tcp(WAIT_OFFER, [reply(25, 16), offer()]),
            # On the fast clock (bit 6) the offer's hole punching times out before the decision.
            "offer_then_decision_fast_clock": tcp(WAIT_OFFER | FAST_CLOCK, [offer(), decision()],
                                                  splits=(159, 47)),
            "too_large_then_start": tcp(WAIT_OFFER, [reply(24, 512), reply(21, 8, b"\1\0\0\0")]),
        },
        "udp_dispatch": {
            "ping_and_registration": udp(0, [(0, struct.pack("<HHIIII", 0x5047, 32, 5000, 0x1111, 0x1111, 1).ljust(32, b"\0")),
                                             (0, struct.pack("<HHIIIHHI", 0x5052, 24, 0, 0x1111, 0x1111, 2, 3, 7)),
                                             (1, struct.pack("<HHIIII", 0x5047, 32, 5000, 0x1111, 0x1111, 1).ljust(32, b"\0"))]),
            "trace_request_and_reply": udp(0, [(0, trace(100, 0xFFFFFFFF)), (0, trace(100, 200)),
                                               (0, trace(100, 0xFFFFFFFF, first=0x3333))]),
            "hole_punching": udp(1, [(0, trace(100, 0xFFFFFFFF)), (0, trace(100, 150)), (1, trace(1, 2))]),
            "direct_path_test": udp(2, [(0, trace(0xFFFFFFF0, 0xFFFFFFF1)), (0, trace(100, 0xFFFFFFFF))]
                                    + [(0, trace(0x7FFFFFFF, 5))] * 8),
            "car_state_and_short": udp(0, [(0, struct.pack("<HHIII", 0x564D, 112, 0, 0x2222, 0x1111).ljust(112, b"\x55")),
                                           (0, b"\x4d\x56\x70\x00"),
                                           (0, struct.pack("<HH", 0x564D, 200).ljust(112, b"\0")),
                                           (0, struct.pack("<HH", 0x4353, 33).ljust(48, b"\1"))]),
        },
    }
    for target, files in seeds.items():
        folder = os.path.join(root, target)
        os.makedirs(folder, exist_ok=True)
        for name, data in files.items():
            with open(os.path.join(folder, name), "wb") as out:
                out.write(data)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "fuzz/corpus")
