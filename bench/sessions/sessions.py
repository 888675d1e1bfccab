#!/usr/bin/env python3
"""Established sessions of a running pellum, made as a browser makes them: the start page, then
the first Ajax event (the viewport size). Prints one line per session, "<id> <cookie> <button>",
the button being the object name of the main form's button, for the load drivers.

    sessions.py <port> <sessions> <threads> [quiet]

With "quiet" nothing is printed: the sessions are idle ones that only have to exist.
"""
import http.client
import re
import sys
import threading

from churn import AJAX, PANEL, cookies

BUTTON = re.compile(r'(\w+)=new Ext\.Button\(\{id:"\1_id",text:"ZolmBitBtn1"')


def one_session(conn):
    conn.request("GET", "/m")
    page = conn.getresponse()
    body = page.read().decode("utf-8", "replace")
    sid = page.getheader("session_id")
    jar = cookies(page)
    panel, button = PANEL.search(body), BUTTON.search(body)
    if page.status != 200 or not sid or not panel or not button:
        raise RuntimeError("no start page: %d %s" % (page.status, body[:200]))
    headers = dict(AJAX)
    headers["Cookie"] = jar
    conn.request("GET", "/m/HandleEvent?_S_ID=%s&IsEvent=1&Obj=%s&Evt=vpsize&width=375&height=667&_seq_=0"
                 % (sid, panel.group(1)), headers=headers)
    answer = conn.getresponse()
    answer.read()
    if answer.status != 200:
        raise RuntimeError("first event answered %d" % answer.status)
    return "%s %s %s" % (sid, jar, button.group(1))


def main():
    port, total, threads = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3])
    quiet = len(sys.argv) > 4 and sys.argv[4] == "quiet"
    lock = threading.Lock()
    left = [total]
    lines = []
    failures = []

    def worker():
        conn = http.client.HTTPConnection("127.0.0.1", port, timeout=60)
        while True:
            with lock:
                if left[0] == 0 or failures:
                    return
                left[0] -= 1
            try:
                line = one_session(conn)
            except Exception as e:  # the first failure ends the run and is named
                with lock:
                    failures.append(str(e))
                return
            with lock:
                lines.append(line)

    pool = [threading.Thread(target=worker) for _ in range(threads)]
    for t in pool:
        t.start()
    for t in pool:
        t.join()
    if failures:
        print("failed: " + failures[0], file=sys.stderr)
        sys.exit(1)
    if not quiet:
        print("\n".join(lines))


if __name__ == "__main__":
    main()
