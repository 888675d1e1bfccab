#!/usr/bin/env python3
"""New users against a flood of bare start pages, and users racing for the last places, against a
running pellum (bench/sessions/flood.sh starts it). Each client leaves from a loopback address of
its own (127.x.y.z), so that the server sees many addresses.

    flood.py <port> flood [--rate 165] [--addresses 16] [--users 50] [--load-secs 2] [--warm 3]
    flood.py <port> race [--users 300] [--load-secs 2]

flood: the flooding addresses ask for bare pages ("/m", no event ever follows) at --rate pages per
second together, starting --warm seconds before the users; the users come one every 100 ms, each
from its own address: its start page, --load-secs of loading, then its first event. race: every
user asks for its page at the same moment. Both first make three sessions in use, which must
answer at the end. Prints what the users got: established, refused at once (the limit page), or a
page whose session was gone at the first event; and the flood's pages made and refused.
"""
import argparse
import http.client
import re
import sys
import threading
import time

AJAX = {"X-Requested-With": "XMLHttpRequest"}
PANEL = re.compile(r'(\w+)=new Ext\.form\.Panel\(\{id:"\1_id"')


def connect(port, source):
    return http.client.HTTPConnection("127.0.0.1", port, timeout=60, source_address=(source, 0))


def page(port, source):
    """A start page from source: (session id, cookie jar, panel, body)."""
    conn = connect(port, source)
    try:
        conn.request("GET", "/m")
        answer = conn.getresponse()
        body = answer.read().decode("utf-8", "replace")
        jar = "; ".join(v.split(";", 1)[0].strip() for n, v in answer.getheaders() if n.lower() == "set-cookie")
        panel = PANEL.search(body)
        return answer.getheader("session_id") or "", jar, panel.group(1) if panel else "", body
    finally:
        conn.close()


def first_event(port, source, sid, jar, panel, seq=0):
    """Whether the session answers its event with a script (not a termination page)."""
    conn = connect(port, source)
    try:
        headers = dict(AJAX)
        headers["Cookie"] = jar
        conn.request("GET", "/m/HandleEvent?_S_ID=%s&IsEvent=1&Obj=%s&Evt=vpsize&width=375&height=667&_seq_=%x"
                     % (sid, panel, seq), headers=headers)
        answer = conn.getresponse()
        body = answer.read().decode("utf-8", "replace")
        return answer.status == 200 and "<html" not in body and "<!DOCTYPE" not in body
    finally:
        conn.close()


def address(block, n):
    return "127.%d.%d.%d" % (block, n // 250, 1 + n % 250)


class Users:
    def __init__(self):
        self.lock = threading.Lock()
        self.established = self.refused = self.lost = 0
        self.refusals = {}

    def run(self, port, source, load_secs, start=None):
        if start:
            start.wait()
        sid, jar, panel, body = page(port, source)
        if not sid:
            text = re.sub(r"<[^>]*>", " ", body)
            key = "limit" if "Can not create more sessions" in text else "flood" if "flood" in text else "other"
            with self.lock:
                self.refused += 1
                self.refusals[key] = self.refusals.get(key, 0) + 1
            return
        time.sleep(load_secs)
        ok = first_event(port, source, sid, jar, panel)
        with self.lock:
            if ok:
                self.established += 1
            else:
                self.lost += 1

    def report(self, total):
        print("users: %d; established %d (%.0f%%), refused at once %d %s, session gone at the first event %d"
              % (total, self.established, 100.0 * self.established / total, self.refused,
                 self.refusals, self.lost))


def in_use(port):
    made = []
    for i in range(3):
        sid, jar, panel, _ = page(port, address(9, i))
        if not sid or not first_event(port, address(9, i), sid, jar, panel):
            sys.exit("no session in use could be made")
        made.append((address(9, i), sid, jar, panel))
    return made


def still_answer(port, made):
    answering = sum(1 for source, sid, jar, panel in made if first_event(port, source, sid, jar, panel, 1))
    print("sessions in use: %d of %d still answer" % (answering, len(made)))
    return answering == len(made)


def flood(args):
    made = in_use(args.port)
    stop = threading.Event()
    counts = {"pages": 0, "refused": 0}
    lock = threading.Lock()
    interval = args.addresses / args.rate

    def flooder(n):
        source = address(1, n)
        due = time.monotonic()
        while not stop.is_set():
            sid = page(args.port, source)[0]
            with lock:
                counts["pages" if sid else "refused"] += 1
            due += interval
            stop.wait(max(0.0, due - time.monotonic()))

    flooders = [threading.Thread(target=flooder, args=(n,)) for n in range(args.addresses)]
    began = time.monotonic()
    for t in flooders:
        t.start()
    time.sleep(args.warm)
    users = Users()
    browsers = []
    for u in range(args.users):
        t = threading.Thread(target=users.run, args=(args.port, address(2, u), args.load_secs))
        t.start()
        browsers.append(t)
        time.sleep(0.1)
    for t in browsers:
        t.join()
    stop.set()
    for t in flooders:
        t.join()
    seconds = time.monotonic() - began
    print("flood: %d addresses, %.0f pages asked per second (%d made, %d refused at once) for %.0f s"
          % (args.addresses, (counts["pages"] + counts["refused"]) / seconds, counts["pages"], counts["refused"],
             seconds))
    users.report(args.users)
    return still_answer(args.port, made)


def race(args):
    made = in_use(args.port)
    users = Users()
    start = threading.Event()
    browsers = [threading.Thread(target=users.run, args=(args.port, address(3, u), args.load_secs, start))
                for u in range(args.users)]
    for t in browsers:
        t.start()
    start.set()
    for t in browsers:
        t.join()
    users.report(args.users)
    return still_answer(args.port, made)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("port", type=int)
    parser.add_argument("mode", choices=["flood", "race"])
    parser.add_argument("--rate", type=float, default=165)
    parser.add_argument("--addresses", type=int, default=16)
    parser.add_argument("--users", type=int)
    parser.add_argument("--load-secs", type=float, default=2)
    parser.add_argument("--warm", type=float, default=3)
    args = parser.parse_args()
    if args.users is None:
        args.users = 50 if args.mode == "flood" else 300
    ok = flood(args) if args.mode == "flood" else race(args)
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
