// The browser-test harness: starts the built pellum from a temporary copy of its folder on the
// port the system gives it, drives Debian's chromium through playwright-core, and gives each test a page
// whose page errors, console errors and failed requests fail the test. Everything it starts is
// stopped again, also when a test fails. Every wait is bounded and waits for a state.
//
// Environment: PELLUM_BIN names the program (CTest passes the built one), BROWSER_APP_BIN the test
// program with browser objects that echo (a suite passes it as binary); ZOLGUI_HOME, when set,
// names the framework's browser-side folders.
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import os from 'node:os';
import path from 'node:path';
import { after, before } from 'node:test';

// playwright-core is installed with the browser-side libraries in web/.
const require = createRequire(new URL('../../web/package.json', import.meta.url));
const { chromium } = require('playwright-core');

export const START_LIMIT_MS = 30000;
export const STOP_LIMIT_MS = 30000;
export const WAIT_LIMIT_MS = 30000;

// The started programs that still run, each with the way to kill it.
const running = new Map();
// A test runner that ends abruptly still leaves no server behind.
process.on('exit', () => {
  for (const kill of running.values()) kill();
});

// Has a started program killed should the test runner end before it is stopped; kill (by default
// SIGKILL to the program) kills it with whatever it started.
export function keepTrack(child, kill = () => child.kill('SIGKILL')) {
  running.set(child, kill);
  child.once('exit', () => running.delete(child));
}

// Sends signal to a started program (unless it ended) and waits for exit, its promise of the end;
// one that does not end within the limit is killed (as keepTrack was told), and the error names
// it with details().
export async function endProgram(child, exit, signal, name, details) {
  if (child.exitCode === null && child.signalCode === null) child.kill(signal);
  let timer;
  const limit = new Promise((resolve) => {
    timer = setTimeout(() => resolve(null), STOP_LIMIT_MS);
  });
  const result = await Promise.race([exit, limit]);
  clearTimeout(timer);
  if (result !== null) return result;
  (running.get(child) ?? (() => child.kill('SIGKILL')))();
  await exit;
  throw new Error(`${name} did not end within ${STOP_LIMIT_MS} ms of ${signal}\n${details()}`);
}

// The line that a program on the server module writes to standard output for each port it listens
// on: started with /port=0 it names there the port the system gave it. A terminal ends it with
// "\r\n".
const PORT_LINE = /^HTTP Server Started on Port: (\d+)\r?\n/m;

// The first port that child names on its standard output (decoded as text); an error when it ends
// first or names none within START_LIMIT_MS.
function namedPort(child, name) {
  return new Promise((resolve, reject) => {
    let text = '';
    const finish = (error, port) => {
      clearTimeout(timer);
      child.stdout.off('data', onData);
      child.off('exit', onExit);
      if (error) reject(error);
      else resolve(port);
    };
    const onData = (chunk) => {
      text += chunk;
      const named = PORT_LINE.exec(text);
      if (named) finish(null, Number(named[1]));
    };
    const onExit = (code, signal) =>
      finish(new Error(`${name} ended (${signal ?? `exit status ${code}`}) before it named its port`));
    const timer = setTimeout(
      () => finish(new Error(`${name} named no port within ${START_LIMIT_MS} ms`)),
      START_LIMIT_MS,
    );
    child.stdout.on('data', onData);
    child.once('exit', onExit);
  });
}

// A running pellum. url is its origin ("http://127.0.0.1:<port>"), known once it named its port;
// folder its temporary folder, where output.txt collects its standard output and error. started
// and ready (Date.now()) are when it was started and when it had named its port.
class PellumProcess {
  constructor(folder, child) {
    this.folder = folder;
    this.port = null;
    this.url = null;
    this.started = Date.now();
    this.ready = null;
    this.child = child;
    keepTrack(child);
    this.exit = once(child, 'exit').then(([code, signal]) => ({ code, signal }));
  }

  listensOn(port) {
    this.ready = Date.now();
    this.port = port;
    this.url = `http://127.0.0.1:${port}`;
  }

  // Types text on the program's terminal (started with terminal: true).
  press(text) {
    this.child.stdin.write(text);
  }

  output() {
    try {
      return fs.readFileSync(path.join(this.folder, 'output.txt'), 'utf8');
    } catch {
      return '';
    }
  }

  // Asks the program to end in order and waits for it; an exit status other than 0 (a crash, a
  // sanitizer's report) is an error that carries the program's output.
  async stop() {
    const result = await endProgram(this.child, this.exit, 'SIGTERM', 'pellum', () => this.output());
    if (result.code !== 0)
      throw new Error(`pellum ended with ${result.signal ?? `exit status ${result.code}`}\n${this.output()}`);
  }
}

// Starts pellum from a copy of PELLUM_BIN in a new temporary folder with only /port=0 (and args),
// and waits until it names the port the system gave it; with port, it listens on that one (a node
// started again where its front server looks for it). files maps paths below the program's files/
// folder to their contents, which the program serves under "/files/"; env is added to its
// environment. With terminal, the program runs on a terminal of its own (util-linux's script), with
// args before /port=0 (so that /d comes first), and press() types on it.
export async function startPellum({
  binary = process.env.PELLUM_BIN,
  args = [],
  files = {},
  env = {},
  terminal = false,
  port = 0,
} = {}) {
  if (!binary) throw new Error('no program to start: PELLUM_BIN (or the suite\'s binary) names none');
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'pellum-browser-'));
  fs.copyFileSync(binary, path.join(folder, 'pellum'));
  fs.chmodSync(path.join(folder, 'pellum'), 0o755);
  for (const [name, content] of Object.entries(files)) {
    const file = path.join(folder, 'files', name);
    fs.mkdirSync(path.dirname(file), { recursive: true });
    fs.writeFileSync(file, content);
  }
  const outputFile = path.join(folder, 'output.txt');
  const out = fs.openSync(outputFile, 'a');
  const program = path.join(folder, 'pellum');
  const options = { cwd: folder, env: { ...process.env, ...env }, stdio: [terminal ? 'pipe' : 'ignore', 'pipe', out] };
  const quoted = (text) => `'${text.replaceAll("'", "'\\''")}'`;
  const child = terminal
    ? spawn('script', ['-qfec', `exec ${[program, ...args, `/port=${port}`].map(quoted).join(' ')}`, '/dev/null'], options)
    : spawn(program, [`/port=${port}`, ...args], options);
  fs.closeSync(out);
  child.stdout.setEncoding('utf8');
  child.stdout.on('data', (chunk) => fs.appendFileSync(outputFile, chunk));
  const server = new PellumProcess(folder, child);
  try {
    server.listensOn(await namedPort(child, 'pellum'));
    return server;
  } catch (error) {
    await server.stop().catch(() => {});
    const output = server.output();
    fs.rmSync(folder, { recursive: true, force: true });
    throw new Error(`${error.message}\n${output}`);
  }
}

// Debian's chromium, headless; without its sandbox only when running as root, where it refuses
// to start with one.
export function launchChromium() {
  return chromium.launch({
    executablePath: '/usr/bin/chromium',
    headless: true,
    chromiumSandbox: process.getuid() !== 0,
    timeout: START_LIMIT_MS,
  });
}

// The browser's own probe for a site icon is no request of the page.
function isFaviconProbe(url) {
  try {
    return new URL(url).pathname === '/favicon.ico';
  } catch {
    return false;
  }
}

// A page of a new browser context whose page errors, console errors and failed requests (no
// answer, or an HTTP status of 400 and above) are collected in problems; ignoreRequest(url)
// exempts requests a test expects to fail. The caller closes the context.
export async function openWatchedPage(browser, { ignoreRequest = () => false, contextOptions = {} } = {}) {
  const context = await browser.newContext(contextOptions);
  const problems = [];
  const ignored = (url) => isFaviconProbe(url) || ignoreRequest(url);
  try {
    const page = await context.newPage();
    page.setDefaultTimeout(WAIT_LIMIT_MS);
    page.on('pageerror', (error) => problems.push(`page error: ${error.stack || error.message}`));
    page.on('console', (message) => {
      // A resource that fails to load is reported here as well; the request decides.
      if (message.type() === 'error' && !ignored(message.location().url ?? ''))
        problems.push(`console error: ${message.text()} (${message.location().url})`);
    });
    page.on('requestfailed', (request) => {
      if (!ignored(request.url()))
        problems.push(`request failed: ${request.method()} ${request.url()}: ${request.failure()?.errorText}`);
    });
    page.on('response', (response) => {
      if (response.status() >= 400 && !ignored(response.url()))
        problems.push(`request failed: ${response.request().method()} ${response.url()}: ${response.status()}`);
    });
    return { context, page, problems };
  } catch (error) {
    await context.close();
    throw error;
  }
}

// Fails with the problems a watched page reported, if any.
export function assertNoProblems(problems) {
  if (problems.length > 0) throw new Error(`the page reported problems:\n${problems.join('\n')}`);
}

// Runs body(page) on a watched page of a new browser context, then fails on every problem the page
// reported meanwhile. The context is closed in any case.
export async function withPage(browser, body, options = {}) {
  const { context, page, problems } = await openWatchedPage(browser, options);
  try {
    const result = await body(page);
    assertNoProblems(problems);
    return result;
  } finally {
    await context.close();
  }
}

// Stops a started pellum; its folder goes when nothing failed so far, else it is kept and named.
// A failure to stop is added to errors.
export async function stopPellum(server, errors) {
  await server.stop().catch((e) => errors.push(e));
  if (errors.length === 0) fs.rmSync(server.folder, { recursive: true, force: true });
  else console.error(`pellum's folder is kept: ${server.folder}`);
}

// Starts pellum and chromium once for the calling test file and stops both after its tests, also
// when one fails. Returns an object whose server and browser are set once the file's tests run.
export function useBrowserSuite(options = {}) {
  const suite = { server: null, browser: null };
  before(async () => {
    suite.server = await startPellum(options);
    try {
      suite.browser = await launchChromium();
    } catch (error) {
      await suite.server.stop().catch(() => {});
      suite.server = null;
      throw error;
    }
  });
  after(async () => {
    const errors = [];
    if (suite.browser) await suite.browser.close().catch((e) => errors.push(e));
    if (suite.server) await stopPellum(suite.server, errors);
    if (errors.length > 0) throw errors[0];
  });
  return suite;
}

// The interval clock of a program started with ZOL_TEST_CLOCK naming file: it runs ahead of the
// machine's by the lead written there, put in place by a rename so that it is never read half-written.
export function programClock(folder) {
  const file = path.join(folder, 'clock');
  let lead = 0;
  const write = () => {
    fs.writeFileSync(`${file}.new`, String(lead));
    fs.renameSync(`${file}.new`, file);
  };
  write();
  return {
    file,
    advance(ms) {
      lead += ms;
      write();
    },
  };
}

// The text of every file below folder (a program's log files, say).
export function filesText(folder) {
  let text = '';
  if (!fs.existsSync(folder)) return text;
  for (const entry of fs.readdirSync(folder, { withFileTypes: true })) {
    const file = path.join(folder, entry.name);
    text += entry.isDirectory() ? filesText(file) : fs.readFileSync(file, 'utf8');
  }
  return text;
}

// Keeps a screenshot of page as name in the build tree's test-artifacts/ (ZOL_TEST_ARTIFACTS,
// which CTest sets) and prints its path.
export async function keepScreenshot(page, name) {
  const folder = process.env.ZOL_TEST_ARTIFACTS;
  if (!folder) throw new Error('ZOL_TEST_ARTIFACTS names no folder for the screenshots (CTest sets it)');
  fs.mkdirSync(folder, { recursive: true });
  const file = path.join(folder, name);
  await page.screenshot({ path: file });
  console.log(`screenshot: ${file}`);
}
