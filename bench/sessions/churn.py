#!/usr/bin/env python3
"""Session churn against a running pellum, for bench/sessions/memory.sh: each session gets its
start page, reports its viewport (its first Ajax event, so that it is an established session),
and closes its window (the event a browser sends when the tab goes), so that the server ends it.
Prints "<sessions> sessions in <seconds> s" and the requests per second.

    churn.py <port> <sessions> <threads>
"""
import http.client
import re
import sys
import threading
import time

AJAX = {"X-Requested-With": "XMLHttpRequest"}
WINDOW = re.compile(r"zolVars\._mFrm_=(\w+);")
PANEL = re.compile(r'(\w+)=new Ext\.form\.Panel\(\{id:"\1_id"')


def cookies(response):
    """The cookies an answer sets, as a Cookie header value."""
    pairs = []
    for name, value in response.getheaders():
        if name.lower() == "set-cookie":
            pairs.append(value.split(";", 1)[0].strip())
    return "; ".join(pairs)


def one_session(conn):
    conn.request("GET", "/m")
    page = conn.getresponse()
    body = page.read().decode("utf-8", "replace")
    sid = page.getheader("session_id")
    jar = cookies(page)
    window, panel = WINDOW.search(body), PANEL.search(body)
    if page.status != 200 or not sid or not window or not panel:
        raise RuntimeError("no start page: %d %s" % (page.status, body[:200]))
    headers = dict(AJAX)
    if jar:
        headers["Cookie"] = jar
    conn.request("GET", "/m/HandleEvent?_S_ID=%s&IsEvent=1&Obj=%s&Evt=vpsize&width=375&height=667&_seq_=0"
                 % (sid, panel.group(1)), headers=headers)
    conn.getresponse().read()
    conn.request("GET", "/m/HandleEvent?IsEvent=1&Obj=%s&Evt=bclose&_S_ID=%s" % (window.group(1), sid),
                 headers=headers)
    conn.getresponse().read()


def main():
    port, total, threads = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3])
    lock = threading.Lock()
    left = [total]
    failures = []

    def worker():
        conn = http.client.HTTPConnection("127.0.0.1", port, timeout=60)
        while True:
            with lock:
                if left[0] == 0 or failures:
                    return
                left[0] -= 1
            try:
                one_session(conn)
            except Exception as e:  # the run stops at the first failure and names it
                with lock:
                    failures.append(str(e))
                return

    start = time.monotonic()
    pool = [threading.Thread(target=worker) for _ in range(threads)]
    for t in pool:
        t.start()
    for t in pool:
        t.join()
    seconds = time.monotonic() - start
    if failures:
        print("failed: " + failures[0], file=sys.stderr)
        sys.exit(1)
    print("%d sessions in %.1f s, %.0f requests/s" % (total, seconds, 3 * total / seconds))


if __name__ == "__main__":
    main()
