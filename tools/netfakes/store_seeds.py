#!/usr/bin/env python3
"""Writes the seeds of the store_status, store_match, live_info and pair_link fuzz targets.

    python3 tools/netfakes/store_seeds.py fuzz/corpus

Records as the cabinets and the box host send them (the in-shop status record, 1024 bytes;
match packets, 1488 bytes; the live-cast race description, 948 bytes), framed as each target
reads its input.
"""
import os
import struct
import sys

BOX, PAIR, STRANGER = 0, 1, 2


def status(kind, seat, group, value=0, magic=b"TVBQ", flags=1, payload=b""):
    head = magic + struct.pack("<IiI16sIIHBcI", kind, -1, 1000, b"SERIAL", flags, 0x0A4D0003,
                               0xFFFF, seat, group, value)
    return (head + payload).ljust(1024, b"\0")[:1024]


def live(participants=1, course=2, name=b"Driver"):
    chara = name.ljust(32, b"\0") + b"Team".ljust(32, b"\0") + b"Shop".ljust(64, b"\0")
    chara = chara.ljust(460, b"\0")
    return struct.pack("<7I", 2, 0, participants, 0, 0, 0, course) + chara + bytes(460)


def frame(who, data):
    return bytes([who]) + struct.pack("<H", len(data)) + data


def packet(command, payload=b"", size=None):
    size = len(payload) if size is None else size
    return (struct.pack("<4I", command, size, 0, 0) + payload).ljust(1488, b"\0")[:1488]


def login(seat):
    return packet(0x20000002, bytes(1024) + struct.pack("<Ii", seat, -1))


def write(folder, name, data):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def main(root):
    s = os.path.join(root, "store_status")
    write(s, "announce_then_alive", bytes([0]) + frame(BOX, status(15, 0xFF, b"Z")) +
          frame(BOX, status(16, 0xFF, b"Z")))
    write(s, "pair_search_and_alives", bytes([1]) + frame(BOX, status(4, 2, b"A")) +
          b"".join(frame(PAIR, status(16, 2, b"A")) for _ in range(11)))
    write(s, "foreign_magic", bytes([1]) + frame(BOX, status(4, 2, b"A", magic=b"TVBX")))
    write(s, "deny", bytes([1]) + frame(BOX, status(7, 0xFF, b"Z", 6001)))
    write(s, "livecast_request", bytes([3]) + frame(PAIR, status(12, 2, b"A", payload=live())))
    write(s, "livecast_bad_count", bytes([3]) + frame(PAIR, status(12, 2, b"A",
                                                                   payload=live(3))))
    # State byte bit 2: the game is in its attract loop, where a request is taken.
    write(s, "livecast_request_in_attract", bytes([3 | 4]) +
          frame(PAIR, status(12, 2, b"A", payload=live(2, 3))) +
          frame(PAIR, status(13, 2, b"A", 0x1001)) + frame(PAIR, status(13, 2, b"A", 0x1002)))
    write(s, "livecast_unterminated_in_attract", bytes([3 | 4]) +
          frame(PAIR, status(12, 2, b"A", payload=live(1, 1, b"N" * 40))))
    # Bit 3: still in the start-up scene.
    write(s, "startup_scene_search", bytes([0 | 8]) + frame(BOX, status(16, 0xFF, b"Z")))
    # Bit 4: the game asks the linked pair to watch its race; the pair gets ready, then stops.
    write(s, "livecast_as_caster", bytes([3 | 16]) + live(2, 3) +
          frame(PAIR, status(13, 2, b"A", 1)) + frame(PAIR, status(13, 2, b"A", 3)))
    write(s, "livecast_as_caster_ended", bytes([3 | 16]) + live() +
          frame(PAIR, status(13, 2, b"A", 1)))
    write(s, "livecast_ctrl", bytes([3]) + frame(PAIR, status(13, 2, b"A", 0x1001)) +
          frame(PAIR, status(13, 2, b"A", 0x1002)))
    write(s, "match_mode_forged", bytes([3]) + frame(STRANGER, status(9, 2, b"A", 1)) +
          frame(PAIR, status(9, 2, b"A", 1)))
    write(s, "short_and_query", bytes([2]) + frame(BOX, status(16, 0xFF, b"Z")[:1023]) +
          frame(STRANGER, status(3, 0, b"Z")))
    m = os.path.join(root, "store_match")
    write(m, "two_logins_entries", frame(0, login(0)) + frame(1, login(1)) +
          frame(0, packet(0x20000003, bytes(508))) + frame(1, packet(0x20000003, bytes(508))))
    # Both cabinets through the whole match: entries, offers, matches, course and start.
    write(m, "whole_match", frame(0, login(0)) + frame(1, login(1)) +
          b"".join(frame(who, packet(command, bytes(508) + struct.pack("<I", who)))
                   for command in (0x20000003, 0x20000004, 0x20000005, 0x20000006)
                   for who in (0, 1)) +
          frame(0, packet(0x20000007, struct.pack("<3I", 0x203, 1, 0))) +
          frame(0, packet(0x20000008)) + frame(1, packet(0x20000008)))
    write(m, "ping_and_alive", frame(0, packet(1)) + frame(2, packet(0x20000001)))
    write(m, "client_commands", frame(3, packet(0x10000002)) +
          frame(3, packet(0x10000004, bytes(1024) + struct.pack("<Ii", 0xFFFFFFFF, 1))) +
          frame(3, packet(0x10000005, bytes(504) + struct.pack("<HH", 250, 1))) +
          frame(3, packet(0x10000007, struct.pack("<3I", 2, 1, 0))) +
          frame(3, packet(0x10000008, struct.pack("<I", 9000))) +
          frame(3, packet(0x10000003)))
    write(m, "bad_sizes", frame(0, packet(0x20000002, size=1473)) + frame(0, login(0)[:1487]) +
          frame(3, packet(1, size=2000)))
    write(m, "leave", frame(0, login(0)) + frame(0, packet(0x20000009)))
    # pair_link: a state byte (bit 0 own seat 2, bit 1 attract, bit 2 accepting a pairing), then
    # records from the destination (0) or a stranger (1).
    DEST, OTHER = 0, 1
    p = os.path.join(root, "pair_link")
    write(p, "search_accepted_then_live_cast", bytes([2]) + frame(DEST, status(4, 2, b"Z")) +
          frame(DEST, status(6, 2, b"Z")) + frame(DEST, status(12, 2, b"Z", payload=live(2, 3))) +
          frame(DEST, status(13, 2, b"Z", 0x1001)) + frame(DEST, status(13, 2, b"Z", 0x1002)))
    write(p, "same_seat_refused", bytes([4]) + frame(DEST, status(4, 1, b"Z")))
    write(p, "accept_and_match_mode", bytes([1]) + frame(DEST, status(5, 1, b"Z")) +
          frame(DEST, status(9, 1, b"Z", 1)) + frame(DEST, status(9, 1, b"Z", 0)))
    write(p, "stranger_and_short", bytes([3]) + frame(OTHER, status(5, 2, b"Z")) +
          frame(OTHER, status(12, 2, b"Z", payload=live())) + frame(DEST, status(5, 2, b"Z")[:1023]))
    write(p, "live_cast_outside_attract", bytes([0]) + frame(DEST, status(5, 2, b"Z")) +
          frame(DEST, status(12, 2, b"Z", payload=live())))
    li = os.path.join(root, "live_info")
    write(li, "one_participant", bytes([4]) + live())
    write(li, "two_participants", bytes([4]) + live(2, 3))
    write(li, "course_beyond", bytes([2]) + live(1, 2))
    write(li, "unterminated_name", bytes([4]) + live(1, 1, b"N" * 40))
    write(li, "short", bytes([4]) + live()[:20])


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "fuzz/corpus")
