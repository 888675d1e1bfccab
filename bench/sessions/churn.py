#!/usr/bin/env python3
"""Session churn against a running pellum, for bench/sessions/memory.sh and bench/run.sh: each
session gets its start page, reports its viewport (its first Ajax event, so that it is an
established session), and closes its window (the event a browser sends when the tab goes), so
that the server ends it. Prints "<sessions> sessions in <seconds> s" and the requests per second.

    churn.py <port> <sessions> <threads> [--path /m] [--event Evt:regex] [--keep file]
    churn.py <port> 0 <threads> --close file

--path names the start page; --event the first event instead of the viewport report, sent to the
object the regex's first group finds in the page. --keep leaves the sessions open and writes
their ids, windows and cookies to the file; --close ends the sessions of such a file.
"""
import argparse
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


def event_path(path):
    """The event address next to the start page."""
    return path[: path.rfind("/") + 1] + "HandleEvent"


def ajax(jar):
    headers = dict(AJAX)
    if jar:
        headers["Cookie"] = jar
    return headers


def answered(conn):
    answer = conn.getresponse()
    answer.read()
    if answer.status != 200:
        raise RuntimeError("an event answered %d" % answer.status)


def one_session(conn, args):
    """Starts a session and sends its first event; its id, window and cookies."""
    conn.request("GET", args.path)
    page = conn.getresponse()
    body = page.read().decode("utf-8", "replace")
    sid = page.getheader("session_id")
    jar = cookies(page)
    window, target = WINDOW.search(body), args.target.search(body)
    if page.status != 200 or not sid or not window or not target:
        raise RuntimeError("no start page: %d %s" % (page.status, body[:200]))
    conn.request("POST", "%s?_S_ID=%s&IsEvent=1&Obj=%s&Evt=%s&_seq_=0"
                 % (event_path(args.path), sid, target.group(1), args.event), headers=ajax(jar))
    answered(conn)
    return sid, window.group(1), jar


def close_session(conn, args, sid, window, jar):
    conn.request("GET", "%s?IsEvent=1&Obj=%s&Evt=bclose&_S_ID=%s" % (event_path(args.path), window, sid),
                 headers=ajax(jar))
    answered(conn)


def options():
    parser = argparse.ArgumentParser()
    parser.add_argument("port", type=int)
    parser.add_argument("sessions", type=int)
    parser.add_argument("threads", type=int)
    parser.add_argument("--path", default="/m")
    parser.add_argument("--event", default="vpsize&width=375&height=667:" + PANEL.pattern)
    parser.add_argument("--keep")
    parser.add_argument("--close")
    args = parser.parse_args()
    args.event, pattern = args.event.split(":", 1)
    args.target = re.compile(pattern)
    return args


def main():
    args = options()
    port, threads = args.port, args.threads
    lock = threading.Lock()
    failures = []
    kept = []
    if args.close:
        with open(args.close) as f:
            todo = [line.rstrip("\n").split("\t") for line in f if line.strip()]
    else:
        todo = [None] * args.sessions
    total = len(todo)

    def worker():
        conn = http.client.HTTPConnection("127.0.0.1", port, timeout=60)
        while True:
            with lock:
                if not todo or failures:
                    return
                item = todo.pop()
            try:
                if item:
                    close_session(conn, args, *item)
                else:
                    made = one_session(conn, args)
                    if args.keep:
                        with lock:
                            kept.append(made)
                    else:
                        close_session(conn, args, *made)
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
    if args.keep:
        with open(args.keep, "w") as f:
            for sid, window, jar in kept:
                f.write("%s\t%s\t%s\n" % (sid, window, jar))
    per_session = 1 if args.close else 2 if args.keep else 3
    print("%d sessions in %.1f s, %.0f requests/s" % (total, seconds, per_session * total / seconds))


if __name__ == "__main__":
    main()
