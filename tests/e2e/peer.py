#!/usr/bin/env python3
"""Scripted peers for the end-to-end tests: the other side of the game's protocol over loopback.

A frame on the wire is one length byte (1 to 127) followed by that many characters of packet
text. The library part is FrameReader, encode, FakeHost (listens on 127.0.0.1:19375, as a host
does) and FakeClient (connects there, as a joining game does). Every wait has a time limit.

Run as a program, it is a peer that the shell scripts drive line by line on stdin and that logs
everything it sees, one event a line, to a log file:

    peer.py [--listen] [--address A] [--lifetime SECONDS] LOG

Commands (one a line):
    connect NAME         open a fake client connection NAME to 127.0.0.1:19375
    send NAME TEXT       send TEXT as one frame on connection NAME
    stopread NAME        never read from NAME again (its data piles up in the kernel)
    reset NAME           close NAME abruptly: an RST instead of an orderly close
    close NAME           close NAME in the orderly way
    mark LABEL           write LABEL into the log, to cut it into phases
    quit                 end the program

With --address the fake host listens on that loopback address instead of 127.0.0.1.

Log lines: "<seconds since start> <event> <name> [<text>]" with the events listening,
accepted (a fake host's connections are named c1, c2, ... in order of arrival), connected,
connect-failed, recv, closed (the game closed its side or the connection broke), mark and
error. The program ends by itself after --lifetime seconds, whatever happens.
"""

import argparse
import os
import select
import socket
import struct
import sys
import time

HOST = "127.0.0.1"
PORT = 19375
MAX_TEXT = 127
RECV_CHUNK = 4096


def encode(text):
    """One frame: the length byte, then the text."""
    data = text.encode("ascii")
    if not 1 <= len(data) <= MAX_TEXT:
        raise ValueError("a frame carries 1 to 127 characters, not %d" % len(data))
    return bytes([len(data)]) + data


class FrameReader:
    """Cuts frames out of a byte stream that may split them anywhere."""

    def __init__(self):
        self.pending = b""

    def feed(self, data):
        """Adds received bytes; returns the texts of every frame now complete, in order."""
        self.pending += data
        texts = []
        while self.pending:
            length = self.pending[0]
            if len(self.pending) < 1 + length:
                break
            texts.append(self.pending[1:1 + length].decode("ascii", "replace"))
            self.pending = self.pending[1 + length:]
        return texts


class Connection:
    """One TCP connection with its frame reader."""

    def __init__(self, sock, name):
        self.sock = sock
        self.name = name
        self.reader = FrameReader()
        self.reading = True
        self.open = True

    def fileno(self):
        return self.sock.fileno()

    def send(self, text, timeout=2.0):
        self.sock.settimeout(timeout)
        self.sock.sendall(encode(text))

    def receive(self):
        """Reads what is there (the socket is readable); returns the texts, or None on close."""
        try:
            data = self.sock.recv(RECV_CHUNK)
        except OSError:
            data = b""
        if not data:
            return None
        return self.reader.feed(data)

    def receive_until(self, wanted, timeout):
        """Texts received until one satisfies wanted(text) or the time runs out; the list ends
        with the wanted text when it came. Used by callers of the library."""
        texts = []
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            ready, _, _ = select.select([self.sock], [], [], max(0.0, deadline - time.monotonic()))
            if not ready:
                break
            got = self.receive()
            if got is None:
                break
            for text in got:
                texts.append(text)
                if wanted(text):
                    return texts
        return texts

    def reset(self):
        """Closes with an RST: the peer's next receive fails instead of reading an end."""
        self.sock.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
        self.close()

    def close(self):
        if self.open:
            self.open = False
            self.sock.close()


class FakeHost:
    """Listens where a hosting game listens."""

    def __init__(self, host=HOST, port=PORT):
        self.sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.sock.bind((host, port))
        self.sock.listen(8)
        self.count = 0

    def fileno(self):
        return self.sock.fileno()

    def accept(self, timeout=None):
        """The next connection, named c1, c2, ...; None when none came in time."""
        if timeout is not None:
            ready, _, _ = select.select([self.sock], [], [], timeout)
            if not ready:
                return None
        sock, _ = self.sock.accept()
        self.count += 1
        return Connection(sock, "c%d" % self.count)

    def close(self):
        self.sock.close()


class FakeClient:
    """Connects where a joining game connects; retries while nobody listens yet."""

    @staticmethod
    def connect(name, timeout=5.0, host=HOST, port=PORT):
        deadline = time.monotonic() + timeout
        while True:
            sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
            sock.settimeout(max(0.1, deadline - time.monotonic()))
            try:
                sock.connect((host, port))
                sock.settimeout(None)
                return Connection(sock, name)
            except OSError:
                sock.close()
                if time.monotonic() >= deadline:
                    return None
                time.sleep(0.1)


class Driven:
    """The program: commands from stdin, events to the log."""

    def __init__(self, log_path, listen, lifetime, address=HOST):
        self.start = time.monotonic()
        self.deadline = self.start + lifetime
        self.log_file = open(log_path, "a", buffering=1)
        self.connections = {}
        self.host = None
        self.commands = b""
        self.running = True
        if listen:
            self.host = FakeHost(host=address)
            self.log("listening", "-")

    def log(self, event, name, text=None):
        line = "%.3f %s %s" % (time.monotonic() - self.start, event, name)
        if text is not None:
            line += " " + text
        self.log_file.write(line + "\n")

    def command(self, line):
        words = line.split(None, 2)
        if not words:
            return
        verb, name = words[0], words[1] if len(words) > 1 else "-"
        rest = words[2] if len(words) > 2 else ""
        conn = self.connections.get(name)
        if verb == "quit":
            self.running = False
        elif verb == "mark":
            self.log("mark", name)
        elif verb == "connect":
            made = FakeClient.connect(name)
            if made is None:
                self.log("connect-failed", name)
            else:
                self.connections[name] = made
                self.log("connected", name)
        elif conn is None:
            self.log("error", name, "no connection for: " + line)
        elif verb == "send":
            try:
                conn.send(rest)
            except OSError as error:
                self.log("error", name, "send failed: %s" % error)
        elif verb == "stopread":
            conn.reading = False
        elif verb == "reset":
            conn.reset()
            del self.connections[name]
        elif verb == "close":
            conn.close()
            del self.connections[name]
        else:
            self.log("error", name, "unknown command: " + line)

    def read_commands(self):
        data = os.read(sys.stdin.fileno(), RECV_CHUNK)
        if not data:
            self.running = False
            return
        self.commands += data
        while b"\n" in self.commands:
            line, self.commands = self.commands.split(b"\n", 1)
            self.command(line.decode("ascii", "replace").strip())

    def run(self):
        stdin = sys.stdin.fileno()
        while self.running and time.monotonic() < self.deadline:
            watched = [stdin] + [c for c in self.connections.values() if c.reading]
            if self.host is not None:
                watched.append(self.host)
            ready, _, _ = select.select(watched, [], [], 0.2)
            for item in ready:
                if item == stdin:
                    self.read_commands()
                elif item is self.host:
                    conn = self.host.accept()
                    self.connections[conn.name] = conn
                    self.log("accepted", conn.name)
                elif item.name in self.connections:
                    texts = item.receive()
                    if texts is None:
                        self.log("closed", item.name)
                        item.close()
                        del self.connections[item.name]
                        continue
                    for text in texts:
                        self.log("recv", item.name, text)
        for conn in list(self.connections.values()):
            conn.close()
        if self.host is not None:
            self.host.close()
        self.log("exit", "-")


def main():
    parser = argparse.ArgumentParser(description="scripted peer for the end-to-end tests")
    parser.add_argument("--listen", action="store_true", help="act as the host on port 19375")
    parser.add_argument("--address", default=HOST, help="the loopback address to listen on")
    parser.add_argument("--lifetime", type=float, default=90.0, help="seconds before it ends")
    parser.add_argument("log", help="file the events are appended to")
    args = parser.parse_args()
    Driven(args.log, args.listen, args.lifetime, args.address).run()


if __name__ == "__main__":
    main()
