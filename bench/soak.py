#!/usr/bin/env python3
"""Soak of the hosted programs: simulated browsers open sessions of pellum and of the browser
suites' program, send the events their pages really send (resizes, clicks, echoes, forms opened
and their buttons), reload, close the window or walk away, while the programs' interval clock
runs faster than the wall clock so that the sessions left behind time out during the run. At the
end the clock is moved past every time-out and the script waits for the state it checks:

  - every answer 200 and of its shape (HTML for pages, script for events, never the alert of an
    unknown object or session), no exception or error line in the programs' logs or output;
  - (with --rss-flat <program>) its resident memory, sampled each second, flat over the traffic's second half:
    with the live sessions' share taken out, no drift of more than 5%;
  - once every session is purged and its cache folder erased: open files and threads back to the
    figures before the first request, and each program ends with status 0 on SIGTERM.

A seeded generator chooses everything, so a failing run is repeated with the seed it printed.

    soak.py --program pellum=<binary> --program browserapp=<binary> [--seconds 60]
            [--sessions 1000] [--browsers 4] [--speed 10] [--seed N] [--rss-flat pellum]
"""
import argparse
import http.client
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
from urllib.parse import quote

AJAX = {"X-Requested-With": "XMLHttpRequest"}
PORT_LINE = re.compile(r"^HTTP Server Started on Port: (\d+)$", re.M)
# What a program writes when something went wrong: the logger's lines, the sanitizers' reports.
PROBLEM = re.compile(r"exception|error|AddressSanitizer|runtime error|LeakSanitizer", re.I)
# The session's alerts for an event it cannot place: the soak sends only events that exist.
LOST = re.compile(r"not found in session list|Invalid session|session (is )?(timed out|expired)", re.I)
# A session that was never sent its first Ajax request goes after this long on the program's clock.
SHADOW_TIMEOUT_MS = 30000
SESSION_TIMEOUT_MS = 600000


class Failure(Exception):
    pass


def deadline_wait(what, condition, seconds, step=0.2):
    """Waits until condition() holds; fails naming what after seconds."""
    end = time.monotonic() + seconds
    while True:
        if condition():
            return
        if time.monotonic() > end:
            raise Failure("timed out waiting for " + what)
        time.sleep(step)


def least_squares(rows, values):
    """The coefficients that fit rows (lists of factors) to values best, or None when the factors
    do not vary enough to tell them apart (normal equations, Gaussian elimination)."""
    n = len(rows[0])
    m = [[sum(r[i] * r[j] for r in rows) for j in range(n)] + [sum(r[i] * v for r, v in zip(rows, values))]
         for i in range(n)]
    for col in range(n):
        pivot = max(range(col, n), key=lambda r: abs(m[r][col]))
        if abs(m[pivot][col]) < 1e-9:
            return None
        m[col], m[pivot] = m[pivot], m[col]
        for r in range(n):
            if r != col:
                factor = m[r][col] / m[col][col]
                m[r] = [a - factor * b for a, b in zip(m[r], m[col])]
    return [m[i][n] / m[i][i] for i in range(n)]


class Clock:
    """The programs' interval clock (the file named by ZOL_TEST_CLOCK): it runs speed times as fast
    as the wall clock; jump() moves it further ahead at once. The lead only ever grows."""

    def __init__(self, folder, speed):
        self.file = os.path.join(folder, "clock")
        self.speed = speed
        self.lead = 0
        self.extra = 0
        self.start = time.monotonic()
        self.stopped = threading.Event()
        self.lock = threading.Lock()
        self.write()
        self.thread = threading.Thread(target=self.run, daemon=True)
        self.thread.start()

    def write(self):
        with self.lock:
            lead = int((time.monotonic() - self.start) * 1000 * (self.speed - 1)) + self.extra
            if lead <= self.lead and self.lead:
                return
            self.lead = lead
            with open(self.file + ".new", "w") as f:
                f.write(str(lead))
            os.replace(self.file + ".new", self.file)

    def jump(self, ms):
        with self.lock:
            self.extra += ms
        self.write()

    def run(self):
        while not self.stopped.wait(0.1):
            self.write()

    def stop(self):
        self.stopped.set()
        self.thread.join()


class Program:
    """A program started from a copy of its binary in a folder of its own (its log and cache go
    there), on the port the system gives it."""

    def __init__(self, name, binary, work, env, cores=None):
        self.name = name
        self.folder = os.path.join(work, name)
        os.makedirs(self.folder)
        shutil.copy(binary, os.path.join(self.folder, name))
        self.out = os.path.join(self.folder, "stdout.txt")
        self.err = os.path.join(self.folder, "stderr.txt")
        with open(self.out, "w") as out, open(self.err, "w") as err:
            command = [os.path.join(self.folder, name), "/port=0"]
            if cores:
                command = ["taskset", "-c", cores] + command  # taskset runs the program in its place
            self.process = subprocess.Popen(command, cwd=self.folder,
                                            stdin=subprocess.DEVNULL, stdout=out, stderr=err, env=env)
        self.port = None
        deadline_wait(name + " to name its port", self.named_port, 120)

    def named_port(self):
        if self.process.poll() is not None:
            raise Failure("%s ended at start with status %s:\n%s" % (self.name, self.process.returncode,
                                                                     self.output()))
        with open(self.out, errors="replace") as f:
            m = PORT_LINE.search(f.read())
        if m:
            self.port = int(m.group(1))
        return self.port is not None

    def output(self):
        text = ""
        for name in (self.out, self.err):
            with open(name, errors="replace") as f:
                text += f.read()
        return text

    def figures(self):
        """Resident memory in kB, open files, threads."""
        pid = self.process.pid
        with open("/proc/%d/status" % pid) as f:
            rss = int(re.search(r"^VmRSS:\s+(\d+)", f.read(), re.M).group(1))
        return rss, len(os.listdir("/proc/%d/fd" % pid)), len(os.listdir("/proc/%d/task" % pid))

    def session_folders(self):
        """The sessions' cache folders (cache/<program>/<session id>): the eraser takes each one
        after its session has gone."""
        root = os.path.join(self.folder, "cache", self.name)
        if not os.path.isdir(root):
            return 0
        return sum(1 for e in os.scandir(root) if e.is_dir() and not e.name.startswith(("res", "_")))

    def problems(self):
        """Lines of the output and the logs that report an exception or an error."""
        found = [line for line in self.output().splitlines() if PROBLEM.search(line)]
        for top, _, files in os.walk(self.folder):
            for name in files:
                if name.endswith(".log"):
                    with open(os.path.join(top, name), errors="replace") as f:
                        found += [line.rstrip("\n") for line in f if PROBLEM.search(line)]
        return found

    def last_log_line(self):
        logs = sorted(os.path.join(top, name) for top, _, files in os.walk(os.path.join(self.folder, "log"))
                      for name in files if name.endswith(".log"))
        if not logs:
            return "(no log)"
        with open(logs[-1], errors="replace") as f:
            lines = [line.strip() for line in f if line.strip()]
        return lines[-1] if lines else ""

    def stop(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
        try:
            return self.process.wait(120)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            return "killed after 120 s"


class Tally:
    """What the browsers did, shared by them."""

    def __init__(self):
        self.lock = threading.Lock()
        self.counts = {}
        self.failures = []

    def add(self, what, n=1):
        with self.lock:
            self.counts[what] = self.counts.get(what, 0) + n

    def fail(self, text):
        with self.lock:
            self.failures.append(text)

    def get(self, what):
        with self.lock:
            return self.counts.get(what, 0)


class Connection:
    """A browser's keep-alive connection to one program with its cookie jar. A request that finds
    the connection closed by the server before any answer byte is sent again on a new one, as a
    browser does (the server ends idle and old connections); the tally counts those."""

    def __init__(self, port, tally):
        self.port = port
        self.tally = tally
        self.jar = {}
        self.conn = None

    def close(self):
        if self.conn:
            self.conn.close()
            self.conn = None

    def get(self, path, ajax, method="GET"):
        headers = dict(AJAX) if ajax else {}
        if self.jar:
            headers["Cookie"] = "; ".join("%s=%s" % kv for kv in self.jar.items())
        for attempt in (0, 1):
            if self.conn is None:
                self.conn = http.client.HTTPConnection("127.0.0.1", self.port, timeout=120)
            try:
                self.conn.request(method, path, body=b"" if method == "POST" else None, headers=headers)
                answer = self.conn.getresponse()
                body = answer.read().decode("utf-8", "replace")
                break
            except (http.client.RemoteDisconnected, ConnectionResetError, BrokenPipeError):
                self.close()
                if attempt:
                    raise
                self.tally.add("requests sent again")
        for name, value in answer.getheaders():
            if name.lower() == "set-cookie":
                key, _, val = value.split(";", 1)[0].strip().partition("=")
                # A cookie set empty (with a date in the past) is deleted.
                if val:
                    self.jar[key] = val
                else:
                    self.jar.pop(key, None)
        if answer.getheader("Connection", "").lower() == "close":
            self.close()
        self.last = (answer, body)
        return answer, body



# The programs, the start pages their browsers open, and (browser suites' program) the forms its
# echo object opens on a desktop page.
APPS = {"pellum": ["/m", "/"], "browserapp": ["/", "/m"]}
FORMS = ["TGridForm", "TTextInputsForm", "TPanelsForm", "TFramesForm", "TMainMenuForm", "TTimerLabelForm"]
# The listeners a page or an answer sets: an event of an object with the form's parameters and,
# before them, the values the listener adds (only those with numbers are sent: sizes, places, keys).
LISTENER = re.compile(r'Ext\.xR\("[Tt]his="\+P0\.nm\+((?:"&\w+="\+P\d\+)*)""\+_gv_\((\w+)\),(\w+),"(\w+)"\)')
EXTRA = re.compile(r'"&(\w+)="\+P\d')
REQUEST = re.compile(r'ajaxRequest\((\w+),"(vpsize|cinfo)"')
DIALOG = re.compile(r'ajaxRequest\((\w+),"(callback|promptcallback)",\{ButtonID:bid(, text:t)?\}')
ECHO = re.compile(r"window\.__echoObj=(\w+);")
MAIN = re.compile(r"zolVars\._mFrm_=(\w+);")
CLOSE_BUTTON = re.compile(r'_cdo_\(null,(\w+),"closebutton"')
SESSION_KEY = re.compile(r'_S_ID="_S_ID=(\w+)"')
INLINE_SCRIPT = re.compile(r"<script>(.*?)</script>", re.S)
ENDED = "_clat_()"
WORDS = ["", "a", "héllo", "Zoë & Co", "100%", "<b>x</b>", "\"quoted\"", "semi;colon", "€ 1,50", "日本"]


class Page:
    """One session as a browser holds it: its key, its sequence number, and the events its page
    and answers made possible."""

    def __init__(self, path, sid):
        self.root = "/m/" if path.startswith("/m") else "/"
        self.sid = sid
        self.seq = 0
        self.events = {}  # (object, event) -> names of the numbers the listener adds
        self.panels = {}  # (object, event) -> the form panel whose values it posts
        self.dialogs = []
        self.main = None
        self.close_button = None
        self.echo = None
        self.ended = False

    def learn(self, text):
        for extras, panel, obj, event in LISTENER.findall(text):
            names = EXTRA.findall(extras)
            self.events[(obj, event)] = names
            self.panels[(obj, event)] = panel
        for obj, event in REQUEST.findall(text):
            self.events[(obj, event)] = [event]
        self.dialogs += DIALOG.findall(text)
        for pattern, attr in ((MAIN, "main"), (ECHO, "echo")):
            m = pattern.search(text)
            if m:
                setattr(self, attr, m.group(1))
        # The main form's close button ends the session; a floating form's closes only that form,
        # whose objects would then be gone: the soak taps only the first.
        for button in CLOSE_BUTTON.findall(text):
            self.events.pop((button, "tap"), None)
            self.close_button = self.close_button or button
        if ENDED in text:
            self.ended = True

    def forget_form(self, panel):
        """A window closed: the events of its form went with it."""
        for key in [k for k, p in self.panels.items() if p == panel]:
            self.events.pop(key, None)
            self.panels.pop(key, None)


class Soak:
    def __init__(self, programs, clock, args, seed):
        self.programs = programs
        self.clock = clock
        self.args = args
        self.seed = seed
        self.tally = Tally()
        self.started = 0
        self.lock = threading.Lock()
        self.scripts = set()
        self.samples = {p.name: [] for p in programs}
        self.stop_sampling = threading.Event()

    # ---- Checks of the answers ----

    def check_page(self, what, answer, body):
        self.tally.add("pages")
        if answer.status != 200 or not body.lstrip().startswith("<"):
            raise Failure("%s: answer %d, not a page: %r" % (what, answer.status, body[:300]))
        for script in INLINE_SCRIPT.findall(body):
            self.keep_script(script)

    def check_event(self, what, answer, body):
        self.tally.add("events")
        if answer.status != 200 or body.lstrip().startswith("<") or LOST.search(body):
            raise Failure("%s: answer %d, not the script of the event: %r"
                          % (what, answer.status, body[:300]))
        self.keep_script(body)

    def keep_script(self, text):
        # Numbers vary from session to session; the shapes are few. Their syntax is checked at the
        # end, all at once.
        with self.lock:
            if len(self.scripts) < 5000:
                self.scripts.add(text)

    def check_scripts(self):
        if not shutil.which("node"):
            print("node is missing: the syntax of the %d answers is not checked" % len(self.scripts))
            return
        checker = "let bad=0;const all=JSON.parse(require('fs').readFileSync(0,'utf8'));" \
                  "for(const s of all){try{new Function(s)}catch(e){if(bad++<5)" \
                  "console.log(e.message+': '+s.slice(0,300))}}process.exit(bad?1:0)"
        import json
        run = subprocess.run(["node", "-e", checker], input=json.dumps(sorted(self.scripts)), text=True,
                             capture_output=True)
        if run.returncode != 0:
            raise Failure("answers that are no valid script:\n" + run.stdout + run.stderr)
        print("%d distinct answers and page scripts are valid script" % len(self.scripts))

    # ---- A browser ----

    def claim_session(self):
        with self.lock:
            if self.started >= self.args.sessions or time.monotonic() >= self.traffic_end:
                return False
            self.started += 1
            return True

    def open_page(self, conn, rng, program):
        path = rng.choice(APPS[program.name])
        answer, body = conn.get(path, False)
        self.check_page("start page %s of %s" % (path, program.name), answer, body)
        m = SESSION_KEY.search(body)
        if not m:
            # The root of a program whose main form is a mobile one sends the browser on.
            target = re.search(r'window\.location="(/\w*)"', body)
            if not target:
                raise Failure("start page %s of %s has no session: %r" % (path, program.name, body[:300]))
            path = target.group(1)
            answer, body = conn.get(path, False)
            self.check_page("start page %s of %s" % (path, program.name), answer, body)
            m = SESSION_KEY.search(body)
            if not m:
                raise Failure("start page %s of %s has no session: %r" % (path, program.name, body[:300]))
        page = Page(path, m.group(1))
        page.learn(body)
        self.tally.add("sessions of " + program.name)
        return page

    def send(self, conn, page, obj, event, params, program):
        query = "&".join("%s=%s" % (k, quote(str(v), safe="")) for k, v in params)
        url = "%sHandleEvent?%s%sIsEvent=1&Obj=%s&Evt=%s&_S_ID=%s&_seq_=%x" % (
            page.root, query, "&" if query else "", obj, event, page.sid, page.seq)
        page.seq += 1
        answer, body = conn.get(url, True)
        self.check_event("%s of %s in %s (%s)" % (event, obj, program.name, url), answer, body)
        page.learn(body)

    def first_event(self, conn, rng, page, program):
        """What the page's launch sends: the screen size (mobile) or the client's facts (desktop)."""
        for (obj, event) in list(page.events):
            if event == "vpsize":
                self.send(conn, page, obj, event, [("width", rng.randint(320, 1400)),
                                                   ("height", rng.randint(480, 1000))], program)
                return
            if event == "cinfo":
                ci = "br=33;os=1;bv=120;ww=%d;wh=%d" % (rng.randint(800, 1920), rng.randint(600, 1200))
                self.send(conn, page, obj, event, [("ci", ci)], program)
                return
        raise Failure("the page of %s sends no first event" % program.name)

    def random_event(self, conn, rng, page, program):
        if page.dialogs and rng.random() < 0.7:
            obj, event, prompt = page.dialogs.pop(0)
            params = [("ButtonID", rng.choice(["ok", "cancel"] if prompt else ["yes", "no"]))]
            if prompt:
                params.append(("text", rng.choice(WORDS)))
            self.send(conn, page, obj, event, params, program)
            self.tally.add("dialogs answered")
            return
        choices = sorted(page.events)
        if page.echo:
            choices += [(page.echo, "echo")] * 3
            # The desktop page's echo object opens test forms, the mobile one a floating form.
            choices.append((page.echo, "open" if page.root == "/" else "float"))
        obj, event = rng.choice(choices)
        if event == "echo":
            params = [("n", rng.randint(0, 1 << 20)), ("t", rng.choice(WORDS))]
        elif event == "open":
            params = [("form", rng.choice(FORMS))]
        elif event == "float":
            params = []
        elif event == "vpsize":
            params = [("width", rng.randint(320, 1400)), ("height", rng.randint(480, 1000))]
        elif event == "cinfo":
            return
        else:
            params = [("this", obj)]
            for name in page.events[(obj, event)]:
                params.append((name, rng.randint(65, 90) if name == "key" else rng.randint(0, 1200)))
        self.send(conn, page, obj, event, params, program)
        if event == "beforeclose" and (obj, event) in page.panels:
            panel = page.panels[(obj, event)]
            if panel != page.panels.get((page.main_window, "beforeclose")):
                page.forget_form(panel)
        self.tally.add("event " + event)

    def close_window(self, conn, page, program):
        """The tab goes: the page's unload beacon (a POST without body) names the main window."""
        url = "%sHandleEvent?IsEvent=1&Obj=%s&Evt=bclose&%s" % (page.root, page.main, "_S_ID=" + page.sid)
        conn.get(url, False, method="POST")
        answer, body = conn.last
        if answer.status != 200:
            raise Failure("bclose in %s: answer %d %r" % (program.name, answer.status, body[:300]))
        self.tally.add("windows closed")

    def browse(self, index):
        rng = random.Random("%d/%d" % (self.seed, index))
        while self.claim_session():
            program = rng.choice(self.programs)
            conn = Connection(program.port, self.tally)
            try:
                self.one_session(conn, rng, program)
            except Failure as e:
                self.tally.fail(str(e))
                return
            except Exception as e:  # a broken connection or a malformed answer ends the run
                self.tally.fail("%s: %s: %s" % (program.name, type(e).__name__, e))
                return
            finally:
                conn.close()

    def one_session(self, conn, rng, program):
        page = self.open_page(conn, rng, program)
        page.main_window = None
        while True:
            if rng.random() < 0.1:
                # Left before the page's scripts ran: the session never hears from it again.
                self.tally.add("left before the first event")
                ending = "reload" if rng.random() < 0.5 else "leave"
            else:
                self.first_event(conn, rng, page, program)
                for (obj, event) in page.events:
                    if event == "beforeclose" and page.main_window is None:
                        page.main_window = obj
                for _ in range(rng.randint(0, 40)):
                    if page.ended:
                        break
                    time.sleep(rng.random() * self.args.think)
                    self.random_event(conn, rng, page, program)
                if page.ended:
                    self.tally.add("ended by the application")
                    return
                ending = rng.choice(["close", "close", "reload", "reload-close", "leave", "close-button"])
            if ending == "close-button" and page.close_button:
                self.send(conn, page, page.close_button, "tap", [("this", page.close_button)], program)
                if not page.ended:
                    raise Failure("the close button of %s left the session" % program.name)
                self.tally.add("closed by the close button")
                return
            if ending in ("close", "reload-close", "close-button"):
                self.close_window(conn, page, program)
            if ending == "leave":
                self.tally.add("left to time out")
                return
            if ending in ("close", "close-button"):
                return
            self.tally.add("reloads")
            if not self.claim_session():
                return
            page = self.open_page(conn, rng, program)
            page.main_window = None

    # ---- The run ----

    def sample(self):
        start = time.monotonic()
        while not self.stop_sampling.wait(1.0):
            for p in self.programs:
                self.samples[p.name].append((time.monotonic() - start, p.figures() + (p.session_folders(),)))

    def run(self):
        # A log line being written holds a file for a moment: the start counts the fewest seen.
        start_figures = {}
        for p in self.programs:
            seen = []
            for _ in range(5):
                seen.append(p.figures())
                time.sleep(0.2)
            start_figures[p.name] = tuple(min(s[i] for s in seen) for i in range(3))
        for p in self.programs:
            print("%s at start: %d kB resident, %d open files, %d threads"
                  % ((p.name,) + start_figures[p.name]))
        self.traffic_end = time.monotonic() + self.args.seconds
        sampler = threading.Thread(target=self.sample, daemon=True)
        sampler.start()
        browsers = [threading.Thread(target=self.browse, args=(i,)) for i in range(self.args.browsers)]
        began = time.monotonic()
        for b in browsers:
            b.start()
        for b in browsers:
            b.join()
        traffic = time.monotonic() - began
        self.stop_sampling.set()
        sampler.join()
        counts = self.tally.counts
        print("traffic: %.0f s, %d sessions, %d pages, %d events" % (
            traffic, self.started, counts.get("pages", 0), counts.get("events", 0)))
        print("  " + ", ".join("%s %d" % kv for kv in sorted(counts.items())
                               if kv[0] not in ("pages", "events")))
        ok = True
        if self.tally.failures:
            print("FAILED: %d browsers stopped; the first: %s"
                  % (len(self.tally.failures), self.tally.failures[0]))
            ok = False
        for p in self.programs:
            ok = self.check_memory(p) and ok
        self.check_scripts()
        # Every session left times out once the clock is past the longest time-out; the cache
        # eraser then takes its folder.
        self.clock.jump(SESSION_TIMEOUT_MS + 60000)
        for p in self.programs:
            deadline_wait("the sessions of %s to be purged (%d folders left)" % (p.name, p.session_folders()),
                          lambda: p.session_folders() == 0, 180)
        # Connection threads end after their idle time; the descriptors of the closed connections
        # and of the erased folders go with them.
        for p in self.programs:
            rss0, fds0, threads0 = start_figures[p.name]
            try:
                deadline_wait("%s to come back to %d open files and %d threads" % (p.name, fds0, threads0),
                              lambda: p.figures()[1] <= fds0 and p.figures()[2] <= threads0, 120)
            except Failure as e:
                print("FAILED: %s" % e)
                self.list_descriptors(p)
                ok = False
            rss, fds, threads = p.figures()
            print("%s after the purge: %d kB resident, %d open files, %d threads (at start %d, %d)" % (
                p.name, rss, fds, threads, fds0, threads0))
        return ok

    def list_descriptors(self, p):
        fd_dir = "/proc/%d/fd" % p.process.pid
        for fd in sorted(os.listdir(fd_dir), key=int):
            try:
                print("  fd %s -> %s" % (fd, os.readlink(os.path.join(fd_dir, fd))))
            except OSError:
                pass

    def check_memory(self, p):
        """Resident memory goes up and down with the number of live sessions, which the browsers
        vary at random; what must not happen is growth with time. Over the traffic's second half
        memory is fitted to a + b * sessions + c * seconds: the drift c over that half, at the mean
        number of sessions, must stay within 5% of the mean memory."""
        samples = self.samples[p.name]
        if len(samples) < 8:
            return True
        rss = [s[1][0] for s in samples]
        half = len(samples) // 2
        second = samples[half:]
        rows = [(1.0, float(f[3]), t) for t, f in second]
        values = [float(f[0]) for _, f in second]
        coefficients = least_squares(rows, values)
        span = second[-1][0] - second[0][0]
        mean = sum(values) / len(values)
        drift = coefficients[2] * span * 100.0 / mean if coefficients else 0.0
        print("%s resident memory: first half %d-%d kB, second half %d-%d kB (mean %.0f kB, %.0f kB a "
              "session, drift %+.1f%%); peak %d open files, %d threads"
              % (p.name, min(rss[:half]), max(rss[:half]), min(rss[half:]), max(rss[half:]), mean,
                 coefficients[1] if coefficients else 0, drift, max(s[1][1] for s in samples),
                 max(s[1][2] for s in samples)))
        if self.args.samples:
            with open("%s.%s.csv" % (self.args.samples, p.name), "w") as f:
                f.write("seconds,rss_kb,open_files,threads,session_folders\n")
                for t, figures in samples:
                    f.write("%.1f,%d,%d,%d,%d\n" % ((t,) + figures))
        if p.name in self.args.rss_flat and abs(drift) > 5.0:
            print("FAILED: the resident memory of %s drifted by more than 5%% over the second half" % p.name)
            return False
        return True
        rss = [s[1][0] for s in samples]
        half, quarter = len(rss) // 2, len(rss) * 3 // 4
        third, fourth = rss[half:quarter], rss[quarter:]
        mean3, mean4 = sum(third) / len(third), sum(fourth) / len(fourth)
        growth = (mean4 - mean3) * 100.0 / mean3
        print("%s resident memory: first half %d-%d kB, second half %d-%d kB, its quarters' means %.0f and "
              "%.0f kB (%+.1f%%); peak %d open files, %d threads"
              % (p.name, min(rss[:half]), max(rss[:half]), min(rss[half:]), max(rss[half:]), mean3, mean4,
                 growth, max(s[1][1] for s in samples), max(s[1][2] for s in samples)))
        if self.args.samples:
            with open("%s.%s.csv" % (self.args.samples, p.name), "w") as f:
                f.write("seconds,rss_kb,open_files,threads,session_folders\n")
                for t, figures in samples:
                    f.write("%.1f,%d,%d,%d,%d\n" % ((t,) + figures))
        if self.args.rss_flat and abs(growth) > 5.0:
            print("FAILED: the resident memory of %s moved by more than 5%% over the second half" % p.name)
            return False
        return True
        half = len(samples) // 2
        first = [s[1][0] for s in samples[:half]]
        second = [s[1][0] for s in samples[half:]]
        low, high = min(second), max(second)
        spread = (high - low) * 100.0 / low
        print("%s resident memory: first half %d-%d kB, second half %d-%d kB (%.1f%%); peak %d open files, "
              "%d threads" % (p.name, min(first), max(first), low, high, spread,
                              max(s[1][1] for s in samples), max(s[1][2] for s in samples)))
        if self.args.rss_flat and spread > 5.0:
            print("FAILED: the resident memory of %s varies by more than 5%% over the second half" % p.name)
            return False
        return True


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--program", action="append", required=True, metavar="NAME=BINARY",
                        help="pellum=<binary> or browserapp=<binary>; both may be given")
    parser.add_argument("--seconds", type=float, default=40, help="length of the traffic")
    parser.add_argument("--sessions", type=int, default=1000, help="sessions to start at most")
    parser.add_argument("--browsers", type=int, default=4, help="browsers working at once")
    parser.add_argument("--speed", type=float, default=10, help="how much faster the programs' clock runs")
    parser.add_argument("--think", type=float, default=0.05, help="longest pause between two events (s)")
    parser.add_argument("--seed", type=int, help="seed of the generator (default: a new one, printed)")
    parser.add_argument("--rss-flat", action="append", default=[], metavar="NAME",
                        help="fail when the resident memory of this program drifts by more than 5%% over "
                             "the second half")
    parser.add_argument("--program-cores", help="the cores the programs run on (taskset's list)")
    parser.add_argument("--samples", metavar="PREFIX",
                        help="write each program's samples (one a second) to PREFIX.<program>.csv")
    parser.add_argument("--keep", action="store_true", help="keep the programs' folders")
    args = parser.parse_args()
    seed = args.seed if args.seed is not None else random.SystemRandom().randrange(1 << 31)
    print("soak seed %d (repeat with --seed %d)" % (seed, seed), flush=True)
    programs = []
    for spec in args.program:
        name, _, binary = spec.partition("=")
        if name not in APPS or not binary:
            parser.error("--program takes pellum=<binary> or browserapp=<binary>")
        programs.append((name, binary))

    work = tempfile.mkdtemp(prefix="zol-soak-")
    clock = Clock(work, args.speed)
    env = dict(os.environ, ZOL_TEST_CLOCK=clock.file)
    running = []
    failed = False
    try:
        for name, binary in programs:
            running.append(Program(name, binary, work, env, args.program_cores))
        failed = not Soak(running, clock, args, seed).run()
    except Failure as e:
        print("FAILED: %s" % e, flush=True)
        failed = True
    finally:
        for program in running:
            status = program.stop()
            if status != 0:
                print("FAILED: %s ended with status %s" % (program.name, status))
                failed = True
            problems = program.problems()
            last = program.last_log_line()
            if "Exit Code: 0" not in last:
                problems.append("the log does not end with the exit code: " + last)
            if problems:
                print("FAILED: %s wrote %d problem lines, the first ones:" % (program.name, len(problems)))
                for line in problems[:20]:
                    print("  " + line)
                failed = True
        clock.stop()
        if args.keep or failed:
            print("the programs' folders are in " + work)
        else:
            shutil.rmtree(work, ignore_errors=True)
    print("soak " + ("FAILED" if failed else "passed") + " (seed %d)" % seed)
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
