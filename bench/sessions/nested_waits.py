#!/usr/bin/env python3
"""A hostile client against the browser suites' program (zolbrowserapp, an optimised build): it
opens the blocking-dialog form and clicks the button whose handler waits for a Yes/No box, again
and again, never answering. Each click runs nested in the waits before it on the session's worker
until the server's bound on nested waits refuses the rest. Meanwhile another session sends an event
every 50 clicks and must be answered. At the end the program must still run. It prints the time,
the clicks answered with the dialog and refused, the resident size after the bound and at the end,
the peak resident size (VmHWM) and whether the program is alive; it fails when the server died, an
event of the other session went unanswered, or the resident size grew by more than --max-growth-mb
after the bound.

  python3 bench/sessions/nested_waits.py --program build/bench/tests/zolbrowserapp [--clicks 8000]
      [--button AskButton|ModalButton]
"""
import argparse
import http.client
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
METHODS = {"AskButton": "MessageDlg", "ModalButton": "ShowModal"}


def status_kb(pid, field):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    return 0


class Tab:
    """A desktop session: its start page, then its numbered Ajax events, each on a connection."""

    def __init__(self, port):
        self.port, self.seq = port, 0
        conn = http.client.HTTPConnection("127.0.0.1", port, timeout=30)
        conn.request("GET", "/")
        r = conn.getresponse()
        body = r.read().decode("utf-8", "replace")
        self.id = r.getheader("session_id")
        cookies = [c.split(";")[0] for c in r.headers.get_all("Set-Cookie") or []]
        self.cookie = "; ".join(c for c in cookies if c.startswith("ZOL_SK_"))
        self.echo = re.search(r"window\.__echoObj=(\w+);", body).group(1)
        conn.close()

    def event(self, obj, evt, extra=""):
        target = f"/HandleEvent?_S_ID={self.id}&IsEvent=1&Obj={obj}&Evt={evt}{extra}&_seq_={self.seq:x}"
        self.seq += 1
        conn = http.client.HTTPConnection("127.0.0.1", self.port, timeout=30)
        conn.request("GET", target, headers={"X-Requested-With": "XMLHttpRequest", "Cookie": self.cookie})
        r = conn.getresponse()
        body = r.read().decode("utf-8", "replace")
        conn.close()
        return body if r.status == 200 else ""


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program", required=True, help="the zolbrowserapp binary")
    parser.add_argument("--clicks", type=int, default=8000)
    parser.add_argument("--button", choices=sorted(METHODS), default="AskButton")
    parser.add_argument("--max-growth-mb", type=float, default=16.0)
    args = parser.parse_args()

    folder = tempfile.mkdtemp(prefix="zol-nested-")
    program = os.path.join(folder, os.path.basename(args.program))
    shutil.copy2(args.program, program)
    env = dict(os.environ, ZOLGUI_HOME=os.path.join(ROOT, "web") + "/")
    out = open(os.path.join(folder, "stdout.txt"), "w+")
    proc = subprocess.Popen([program, "/port=0"], cwd=folder, env=env, stdout=out, stderr=subprocess.STDOUT)
    try:
        port = 0
        for _ in range(600):
            out.seek(0)
            m = re.search(r"HTTP Server Started on Port: (\d+)", out.read())
            if m:
                port = int(m.group(1))
                break
            if proc.poll() is not None:
                break
            time.sleep(0.05)
        if not port:
            sys.exit("the program did not start")

        attacker, other = Tab(port), Tab(port)
        form = attacker.event(attacker.echo, "open", "&form=TSyncForm")
        button = re.search(r'_cdo_\("' + args.button + r'",(\w+),', form).group(1)
        refusal = f"Blocking method {METHODS[args.button]}() can not be called here."

        waits = refused = lost = other_served = other_failed = 0
        rss_after_bound = 0
        start = time.monotonic()
        for click in range(1, args.clicks + 1):
            try:
                answer = attacker.event(button, "click")
            except (OSError, http.client.HTTPException):
                answer = ""
            if not answer:
                lost += 1
                if proc.poll() is not None:
                    break
            elif refusal in answer:
                refused += 1
                if refused == 100:
                    rss_after_bound = status_kb(proc.pid, "VmRSS")
            else:
                waits += 1
            if click % 50 == 0:
                try:
                    ok = "__echo" in other.event(other.echo, "echo", f"&n={click}")
                except (OSError, http.client.HTTPException):
                    ok = False
                other_served += ok
                other_failed += not ok
        elapsed = time.monotonic() - start
        alive = proc.poll() is None
        rss_end = status_kb(proc.pid, "VmRSS") if alive else 0
        peak = status_kb(proc.pid, "VmHWM") if alive else 0
        growth_mb = (rss_end - rss_after_bound) / 1024 if rss_after_bound else 0
        print(f"clicks {args.clicks} on {args.button} ({METHODS[args.button]}), none answered: {elapsed:.1f} s")
        print(f"  answered with the dialog (nested waits): {waits}; refused: {refused}; no answer: {lost}")
        print(f"  other session: {other_served} events served, {other_failed} not")
        print(f"  resident: {rss_after_bound / 1024:.1f} MB after the bound, {rss_end / 1024:.1f} MB at the end "
              f"(growth {growth_mb:.1f} MB); peak {peak / 1024:.1f} MB")
        print(f"  server alive: {'yes' if alive else 'no (exit ' + str(proc.returncode) + ')'}")
        if not alive or lost or other_failed or growth_mb > args.max_growth_mb:
            sys.exit(1)
    finally:
        if proc.poll() is None:
            proc.terminate()
            try:
                proc.wait(60)
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait()
        out.close()
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
