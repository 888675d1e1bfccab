// Pellum as two nodes behind nginx, the way a front server runs it: new sessions alternate between
// the nodes, and every later request of a session (its events by the session key in the URL, its
// cache files by the node's folder in the path) reaches the node that holds it. Each page starts
// without a page error, console error or failed request; each node lists only its own sessions.
// Once every session of both nodes has ended, new users still get the page: nginx is no node
// manager, so no node recycles itself. A phone whose session is lost starts again in a new one and
// keeps no secret of the lost one; new users who come while every node is restarted in turn all get
// the page and every file it loads. nginx runs the README's configuration block as it stands.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import fs from 'node:fs';
import http from 'node:http';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, test } from 'node:test';

import {
  START_LIMIT_MS,
  WAIT_LIMIT_MS,
  assertNoProblems,
  endProgram,
  filesText,
  keepTrack,
  keepScreenshot,
  launchChromium,
  openWatchedPage,
  programClock,
  startPellum,
  stopPellum,
} from './harness.mjs';
import {
  CACHE_PATH,
  PHONE,
  eventParams,
  isEvent,
  loadStartPage,
  mainFormGlyph,
  postUnknownEvent,
  unknownObjectAlert,
} from './pages.mjs';

const NODE_IDS = [1, 2];
// A node's arguments: room for every new user who comes while the other node stops.
const NODE_ARGS = (id) => ['/mode=node', `/node_id=${id}`, '/max_sessions=1000'];
// More contexts than this and the entry does not alternate.
const MAX_CONTEXTS = 6;
// nginx answers this itself once it serves.
const READY_PATH = '/ping';
// How long a session that has had an event lives on without one (SessionTimeout), and the
// session manager's round.
const SESSION_TIMEOUT_MS = 600000;
const PURGE_ROUND_MS = 5000;
// How often a new user comes while the nodes restart, and how many more come once the last is back.
const USER_PACE_MS = 10;
const USERS_AFTER_RESTART = 20;
// New users on their way at once, at most: each holds two of nginx's 1024 connections (its own
// and the one to a node) while a request is under way. On a busy machine the nodes answer slowly
// and a new user every 10 ms would pile up past them; the next one then waits for a place.
const MAX_USERS_UNDER_WAY = 300;
// The fields of a line of nginx's access log, in order.
const LOG_FIELDS = ['uri', 'sessionKey', 'upstream', 'sessionHeader', 'status'];

function findNginx() {
  for (const dir of (process.env.PATH ?? '').split(':').concat(['/usr/sbin', '/sbin'])) {
    const candidate = path.join(dir || '.', 'nginx');
    try {
      fs.accessSync(candidate, fs.constants.X_OK);
      return candidate;
    } catch {
      // not here
    }
  }
  throw new Error('nginx is missing: scripts/install-deps.sh installs Debian\'s nginx-light for this suite');
}

// The README's nginx block, the front server's whole part for two nodes: the session key's
// "_<id>" suffix and the cache folder "n<id>/" choose the node, "/m" (a new session) goes round the
// nodes through an upstream of its own, everything else to either node; no node command is passed
// on. A node that stops in order answers 503 until its listener closes, then cannot be reached:
// what any node may answer is asked again of the next one then, while a session's requests stay on
// its own node, the only one of their upstream. The suite runs it as it stands, with the ports
// changed, inside a main configuration of its own (files in the temporary prefix, the access log
// it reads).
const README = path.join(path.dirname(fileURLToPath(import.meta.url)), '..', '..', 'README.md');
const README_PORTS = { front: 8100, nodes: { 1: 8101, 2: 8102 } };

function readmeBlock() {
  const blocks = [...fs.readFileSync(README, 'utf8').matchAll(/^```nginx\n([\s\S]*?)^```$/gm)];
  if (blocks.length !== 1) throw new Error(`README.md holds ${blocks.length} nginx blocks, not one`);
  return blocks[0][1];
}

// Each proxied request takes two of nginx's connections, and hundreds of new users may be on
// their way while a node stops.
function nginxConfig(prefix, port, nodes) {
  let block = readmeBlock();
  // Each port through a mark of its own, so that no new port is taken for an old one.
  const swaps = [[README_PORTS.front, port], ...nodes.map(({ id, server }) => [README_PORTS.nodes[id], server.port])];
  for (const [i, [from]] of swaps.entries()) {
    const pattern = new RegExp(`127\\.0\\.0\\.1:${from}\\b`, 'g');
    assert.match(block, pattern, `the README's block names port ${from}`);
    block = block.replace(pattern, `@port${i}@`);
  }
  for (const [i, [, to]] of swaps.entries()) block = block.replaceAll(`@port${i}@`, `127.0.0.1:${to}`);
  const temp = (name) => path.join(prefix, 'temp', name);
  // Run as root, the master would start its worker as nobody, who may not write the prefix.
  const user = process.getuid() === 0 ? 'user root;\n' : '';
  return `${user}daemon off;
worker_processes 1;
pid ${path.join(prefix, 'nginx.pid')};
error_log ${path.join(prefix, 'logs', 'error.log')} info;
events { worker_connections 1024; }
http {
  client_body_temp_path ${temp('body')};
  proxy_temp_path ${temp('proxy')};
  fastcgi_temp_path ${temp('fastcgi')};
  uwsgi_temp_path ${temp('uwsgi')};
  scgi_temp_path ${temp('scgi')};
  log_format routes '$request_uri\\t$arg__S_ID\\t$upstream_addr\\t$upstream_http_session_id\\t$status';
  access_log ${path.join(prefix, 'logs', 'access.log')} routes;
${block}}
`;
}

// Whether nginx itself answers on the port: it answers a node command with 404 and passes it on
// to no node.
function frontAnswers(port) {
  return new Promise((resolve) => {
    const request = http.get({ host: '127.0.0.1', port, path: READY_PATH, timeout: 2000 }, (response) => {
      response.resume();
      resolve(response.statusCode === 404);
    });
    request.on('timeout', () => request.destroy());
    request.on('error', () => resolve(false));
  });
}

// nginx cannot tell which port it would pick, so the suite picks it without a race: it listens on
// a port the system gives it and hands that socket to nginx on descriptor 3 as an inherited
// listening socket (the NGINX environment variable, "3;", the way nginx hands its sockets to a
// new binary of itself). The listen directive names the same address and port, so nginx takes the
// socket over rather than binding one. nginx runs with its master process: in single-process mode
// (master_process off) nginx 1.22 crashes on an inherited socket. The master leads a process group
// of its own, so that a kill reaches its worker too.
async function inheritedListener() {
  const listener = net.createServer();
  listener.listen({ port: 0, host: '127.0.0.1' });
  await once(listener, 'listening');
  // The descriptor of a listening server, which node documents nowhere but has on Linux.
  const fd = listener._handle?.fd;
  if (!Number.isInteger(fd) || fd < 0) {
    listener.close();
    throw new Error('node gave no descriptor of its listening socket to hand to nginx');
  }
  return { listener, fd, port: listener.address().port };
}

// nginx started from a generated configuration in a new temporary prefix, in the foreground; its
// logs and temporary files stay inside the prefix.
async function startNginx(nodes) {
  const binary = findNginx();
  const prefix = fs.mkdtempSync(path.join(os.tmpdir(), 'pellum-nginx-'));
  fs.mkdirSync(path.join(prefix, 'logs'));
  fs.mkdirSync(path.join(prefix, 'temp'));
  const { listener, fd, port } = await inheritedListener();
  const config = path.join(prefix, 'nginx.conf');
  fs.writeFileSync(config, nginxConfig(prefix, port, nodes));
  const errorLog = path.join(prefix, 'logs', 'error.log');
  let child;
  try {
    child = spawn(binary, ['-p', prefix, '-c', config, '-e', errorLog], {
      cwd: prefix,
      stdio: ['ignore', 'ignore', 'pipe', fd],
      env: { ...process.env, NGINX: '3;' },
      detached: true,
    });
  } finally {
    // nginx has its own copy now; this process must not take its connections.
    listener.close();
  }
  keepTrack(child, () => {
    try {
      process.kill(-child.pid, 'SIGKILL');
    } catch {
      // already gone
    }
  });
  let stderr = '';
  child.stderr.on('data', (chunk) => {
    stderr += chunk;
  });
  const front = {
    prefix,
    port,
    url: `http://127.0.0.1:${port}`,
    child,
    exit: once(child, 'exit'),
    accessLog: path.join(prefix, 'logs', 'access.log'),
    errors: () => `${stderr}${fs.existsSync(errorLog) ? fs.readFileSync(errorLog, 'utf8') : ''}`,
  };
  const end = Date.now() + START_LIMIT_MS;
  while (child.exitCode === null && child.signalCode === null && Date.now() < end) {
    if (await frontAnswers(port)) return front;
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  await stopNginx(front).catch(() => {});
  throw new Error(`nginx did not answer on port ${port}\n${front.errors()}`);
}

// Asks nginx to end in order and waits for it.
async function stopNginx(front) {
  await endProgram(front.child, front.exit, 'SIGQUIT', 'nginx', front.errors);
}

// The ids a node lists with its node command "all_sessions" ("<id>;" each).
async function sessionsOf(server) {
  const answer = await fetch(`${server.url}/all_sessions`);
  assert.equal(answer.status, 200);
  return (await answer.text()).split(';').filter((id) => id);
}

// The access log's lines, each with its fields by name, once they include a request to each of
// uris (nginx writes a line after its answer went out).
async function accessLog(front, uris) {
  const end = Date.now() + WAIT_LIMIT_MS;
  for (;;) {
    const lines = fs
      .readFileSync(front.accessLog, 'utf8')
      .split('\n')
      .filter((line) => line)
      .map((line) => Object.fromEntries(line.split('\t').map((value, i) => [LOG_FIELDS[i], value])));
    const missing = uris.filter((uri) => !lines.some((line) => line.uri === uri));
    if (missing.length === 0) return lines;
    assert.ok(Date.now() < end, `nginx logged no request to ${missing.join(', ')}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

// Waits until no node holds the session any more.
async function noNodeHolds(sessionId) {
  const end = Date.now() + WAIT_LIMIT_MS;
  for (;;) {
    const holders = [];
    for (const { id, server } of suite.nodes) if ((await sessionsOf(server)).includes(sessionId)) holders.push(id);
    if (holders.length === 0) return;
    assert.ok(Date.now() < end, `node ${holders} still holds ${sessionId}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

// Waits until a node answers "/ping" on its own port, as an operator sees that it is back.
async function answersPing(server) {
  const end = Date.now() + START_LIMIT_MS;
  for (;;) {
    const answer = await fetch(`${server.url}/ping`).then((r) => r.text(), () => '');
    if (answer === 'OK') return;
    assert.ok(Date.now() < end, `node on port ${server.port} does not answer "/ping"`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

// The names of the session secrets a browser context holds.
async function secretCookies(context) {
  return (await context.cookies()).filter((c) => c.name.startsWith('ZOL_SK_')).map((c) => c.name);
}

// One GET through the front server from a client address of its own, read to its end: settles with
// its status and its session header, or status 0 and the error that ended the request.
function getFrom(port, address, target) {
  return new Promise((resolve) => {
    const failed = (error) => resolve({ status: 0, session: '', error: error.message });
    const request = http.get(
      { host: '127.0.0.1', port, path: target, localAddress: address, agent: false, timeout: WAIT_LIMIT_MS },
      (response) => {
        response.on('error', failed);
        response.on('end', () => resolve({ status: response.statusCode, session: response.headers.session_id ?? '' }));
        response.resume();
      },
    );
    request.on('timeout', () => request.destroy(new Error(`no answer within ${WAIT_LIMIT_MS} ms`)));
    request.on('error', failed);
  });
}

// A new user: "/m" through the front server, from a client address of its own, then every file
// of files, as its browser loads them. The record's `page` settles once the "/m" is answered;
// `done` settles with what the user got: when its "/m" was sent and when it was answered (on
// performance.now()), the page's status and the session it made (status 0 and the error when the
// request ended without an answer), and the files not answered 200 with what they got.
function newUser(port, address, files = []) {
  const got = { address, sent: performance.now(), files: [] };
  const page = getFrom(port, address, '/m').then((answer) => {
    Object.assign(got, { answered: performance.now(), status: answer.status, session: answer.session, error: answer.error });
  });
  const done = page.then(async () => {
    if (got.status === 200)
      for (const file of files) {
        const answer = await getFrom(port, address, file);
        if (answer.status !== 200) got.files.push(`${file}: ${answer.status || answer.error}`);
      }
    return got;
  });
  return { page, done };
}

// The files a mobile page loads through the front server that no session owns (the framework's
// and the libraries' scripts, style sheets, images and fonts), as Chromium asks for them: their
// paths with their queries.
async function filesOfAPage() {
  const watched = await openWatchedPage(suite.browser, { contextOptions: PHONE });
  try {
    const files = new Set();
    watched.page.on('requestfinished', (request) => {
      const url = new URL(request.url());
      if (url.origin === suite.front.url && url.pathname !== '/m' && !url.searchParams.has('_S_ID') &&
          !new RegExp(CACHE_PATH).test(url.pathname))
        files.add(url.pathname + url.search);
    });
    const start = await loadStartPage(watched.page, suite.front.url, '/', '/m');
    await checkMainForm(watched.page, Number(/_(\d+)$/.exec(start.sessionHeader)?.[1]));
    assertNoProblems(watched.problems);
    return [...files];
  } finally {
    await watched.context.close().catch(() => {});
  }
}

// The page shows the application's mobile form: its title and its image button, whose glyph is
// loaded from the node's cache at its natural 64 x 64. Returns the glyph's path.
async function checkMainForm(page, nodeId) {
  const glyph = await mainFormGlyph(page);
  assert.match(glyph.icon, new RegExp(`${CACHE_PATH}n${nodeId}/`), 'the glyph comes from the node\'s cache');
  assert.ok(glyph.drawn && glyph.whole, `the button draws its whole glyph: ${JSON.stringify(glyph)}`);
  assert.deepEqual([glyph.width, glyph.height], [64, 64]);
  return glyph.icon;
}

const suite = { nodes: [], front: null, browser: null, clockFolder: null, clock: null };

before(async () => {
  // The nodes' interval clock, which the suite runs past the sessions' time-outs.
  suite.clockFolder = fs.mkdtempSync(path.join(os.tmpdir(), 'pellum-clock-'));
  suite.clock = programClock(suite.clockFolder);
  for (const id of NODE_IDS) {
    const args = NODE_ARGS(id);
    suite.nodes.push({ id, server: await startPellum({ args, env: { ZOL_TEST_CLOCK: suite.clock.file } }) });
  }
  suite.front = await startNginx(suite.nodes);
  suite.browser = await launchChromium();
});

after(async () => {
  const errors = [];
  if (suite.browser) await suite.browser.close().catch((e) => errors.push(e));
  if (suite.front) {
    await stopNginx(suite.front).catch((e) => errors.push(e));
    if (errors.length === 0) fs.rmSync(suite.front.prefix, { recursive: true, force: true });
    else console.error(`nginx's prefix is kept: ${suite.front.prefix}`);
  }
  for (const { server } of suite.nodes) await stopPellum(server, errors);
  if (suite.clockFolder) fs.rmSync(suite.clockFolder, { recursive: true, force: true });
  if (errors.length > 0) throw errors[0];
});

test('two nodes behind nginx: each session stays on the node that made it', async () => {
  const opened = [];
  try {
    const holding = async () => Promise.all(suite.nodes.map(({ server }) => sessionsOf(server)));
    let sessions = await holding();
    assert.deepEqual(sessions, [[], []], 'no node holds a session before the first page');
    while (sessions.some((ids) => ids.length === 0)) {
      assert.ok(opened.length < MAX_CONTEXTS, `after ${opened.length} pages the nodes hold ${JSON.stringify(sessions)}`);
      const watched = await openWatchedPage(suite.browser, { contextOptions: PHONE });
      opened.push(watched);
      const start = await loadStartPage(watched.page, suite.front.url, '/', '/m');
      watched.sessionId = start.sessionHeader;
      watched.nodeId = Number(/_(\d+)$/.exec(start.sessionHeader)?.[1]);
      assert.equal(start.sessionKey, `_S_ID=${start.sessionHeader}`);
      // The session's secret came through the front server as the node set it; the event below
      // carries it back.
      const secret = (await watched.context.cookies()).find((c) => c.name === `ZOL_SK_${start.sessionHeader}`);
      assert.ok(secret, 'the browser holds the session\'s secret cookie');
      assert.deepEqual([secret.path, secret.httpOnly, secret.sameSite], ['/m', true, 'Strict']);
      assert.ok(NODE_IDS.includes(watched.nodeId), `the session id ${start.sessionHeader} names a node`);
      watched.glyph = await checkMainForm(watched.page, watched.nodeId);
      // An event reaches the session: it answers for the object it does not know, where another
      // node would not know the session at all.
      assert.equal(await postUnknownEvent(watched.page, 'O7F', 'tap'), unknownObjectAlert('tap', 'O7F'));
      sessions = await holding();
    }

    for (const [i, { id }] of suite.nodes.entries()) {
      for (const sessionId of sessions[i]) assert.match(sessionId, new RegExp(`_${id}$`), `node ${id} holds ${sessionId}`);
      const pages = opened.filter((w) => w.nodeId === id).map((w) => w.sessionId);
      assert.deepEqual([...sessions[i]].sort(), pages.sort(), `node ${id} holds the sessions of its pages`);
    }
    for (const watched of opened) assertNoProblems(watched.problems);

    // A cache path goes to the node whose folder it names, whether or not the file is there: the
    // pages' glyphs (below "/m/") show it for files that are there, these probes for absent ones
    // and for paths not below a session's.
    const probes = suite.nodes.flatMap(({ id }) => ['', '/m'].map((below) => `${below}/cache/pellum/n${id}/res/absent.png`));
    for (const probe of probes) {
      const answer = await fetch(`${suite.front.url}${probe}`);
      assert.equal(answer.status, 404);
      await answer.arrayBuffer();
    }

    // Every request that names a session (by its key, by the session header of the answer, or by
    // the node's cache folder) was answered by that session's node.
    const nodeAt = new Map(suite.nodes.map(({ id, server }) => [`127.0.0.1:${server.port}`, id]));
    const lines = await accessLog(suite.front, [...probes, ...opened.map((w) => w.glyph)]);
    for (const line of lines) {
      const named = [line.sessionKey, line.sessionHeader]
        .map((id) => /_(\d+)$/.exec(id)?.[1])
        .concat(new RegExp(`${CACHE_PATH}n(\\d+)/`).exec(line.uri)?.[1])
        .filter((id) => id !== undefined)
        .map(Number);
      for (const id of named) assert.equal(nodeAt.get(line.upstream), id, `${line.uri} went to ${line.upstream}`);
    }
    for (const watched of opened) {
      const own = lines.filter((line) => line.sessionKey === watched.sessionId || line.sessionHeader === watched.sessionId);
      assert.ok(
        own.some((line) => line.uri.startsWith('/m?') || line.uri === '/m') &&
          own.some((line) => line.uri.includes('/HandleEvent?')),
        `the log holds the start page and an event of ${watched.sessionId}:\n${own.map((l) => l.uri).join('\n')}`,
      );
    }
  } finally {
    for (const watched of opened) await watched.context.close().catch(() => {});
  }
});

test('once every session of both nodes has ended, new users still get the page', async () => {
  const holding = async () => Promise.all(suite.nodes.map(({ server }) => sessionsOf(server)));
  // The clock runs past the time-out of every session and the next round: both nodes empty.
  suite.clock.advance(SESSION_TIMEOUT_MS + PURGE_ROUND_MS + 1000);
  const end = Date.now() + WAIT_LIMIT_MS;
  let sessions = await holding();
  while (sessions.some((ids) => ids.length > 0)) {
    assert.ok(Date.now() < end, `the nodes still hold ${JSON.stringify(sessions)}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
    sessions = await holding();
  }
  for (const { id, server } of suite.nodes) {
    const answer = await fetch(`${server.url}/read_status`);
    assert.match(await answer.text(), /^count=0;purged=false;/, `node ${id} is not purged`);
  }

  // New users, until each node has made a session again: each of them gets the main form.
  const opened = [];
  try {
    while (sessions.some((ids) => ids.length === 0)) {
      assert.ok(opened.length < MAX_CONTEXTS, `after ${opened.length} pages the nodes hold ${JSON.stringify(sessions)}`);
      const watched = await openWatchedPage(suite.browser, { contextOptions: PHONE });
      opened.push(watched);
      const start = await loadStartPage(watched.page, suite.front.url, '/', '/m');
      const nodeId = Number(/_(\d+)$/.exec(start.sessionHeader)?.[1]);
      assert.ok(NODE_IDS.includes(nodeId), `the session id ${start.sessionHeader} names a node`);
      await checkMainForm(watched.page, nodeId);
      sessions = await holding();
    }
    for (const watched of opened) assertNoProblems(watched.problems);
    await keepScreenshot(opened.at(-1).page, 'nodemode-after-empty.png');
  } finally {
    for (const watched of opened) await watched.context.close().catch(() => {});
  }
});

test('a phone whose session is lost again and again keeps the secret of its live session only', async () => {
  const watched = await openWatchedPage(suite.browser, { contextOptions: PHONE });
  try {
    const { page, context } = watched;
    const answered = [];
    page.on('requestfinished', (request) => {
      if (isEvent(request.url())) answered.push(eventParams(request));
    });
    // A page has settled once its session shows the form and the page's report of its size has
    // been answered: the page reports again only when the phone turns, so nothing it sends uses
    // the session once the clock has moved.
    const shown = async (id) => {
      await checkMainForm(page, Number(/_(\d+)$/.exec(id)?.[1]));
      const reported = (p) => p.get('_S_ID') === id && p.get('Evt') === 'vpsize';
      const end = Date.now() + WAIT_LIMIT_MS;
      while (!answered.some(reported)) {
        assert.ok(Date.now() < end, `the page of ${id} reported no size`);
        await new Promise((resolve) => setTimeout(resolve, 50));
      }
      assert.deepEqual(await secretCookies(context), [`ZOL_SK_${id}`]);
    };
    let id = (await loadStartPage(page, suite.front.url, '/', '/m')).sessionHeader;
    await shown(id);
    for (let lost = 1; lost <= 3; lost++) {
      const gone = id;
      suite.clock.advance(SESSION_TIMEOUT_MS + PURGE_ROUND_MS + 1000);
      await noNodeHolds(gone);
      // The phone turns: the page reports its new size to a session that is gone, and the answer
      // starts the page again, in a new session.
      const restarted = page.waitForResponse(
        (r) => r.request().resourceType() === 'document' && new URL(r.url()).pathname === '/m',
      );
      const { width, height } = page.viewportSize();
      await page.setViewportSize({ width: height, height: width });
      id = (await restarted).headers()['session_id'];
      assert.ok(id && id !== gone, `restart ${lost} made the session ${id}`);
      await shown(id);
    }
    assertNoProblems(watched.problems);
  } finally {
    await watched.context.close().catch(() => {});
  }
});

test('every node restarted in turn costs new users nothing: the front server sends them on', async () => {
  const files = await filesOfAPage();
  assert.ok(
    files.some((f) => f.includes('/zolm-')) && files.some((f) => f.includes('/ext-')),
    `a page loads the framework's and the libraries' files: ${files.join(', ')}`,
  );
  const users = [];
  const waiting = [];
  // Settles once n users have come.
  const arrivals = (n) => new Promise((resolve) => (users.length >= n ? resolve() : waiting.push({ n, resolve })));
  let underWay = 0;
  const pace = setInterval(() => {
    if (underWay >= MAX_USERS_UNDER_WAY) return;
    const n = users.length;
    const user = newUser(suite.front.port, `127.77.${Math.floor(n / 250)}.${(n % 250) + 1}`, files);
    underWay++;
    user.done.finally(() => underWay--);
    users.push(user);
    for (const w of waiting.filter((w) => users.length >= w.n)) w.resolve();
  }, USER_PACE_MS);
  // For each node, how many users had come when it was told to stop and when it had ended, and
  // the moments (performance.now()) it had ended and was started again.
  const restarts = [];
  try {
    await arrivals(4);
    await Promise.all(users.slice(0, 4).map((u) => u.done));
    // The README's order: the last node first, each next one stopped as soon as the one before
    // answers "/ping" on its own port again.
    for (const index of [...suite.nodes.keys()].reverse()) {
      const { id, server } = suite.nodes[index];
      const restart = { id, stopped: users.length };
      // SIGTERM, and the node's end, which must be an orderly one.
      const errors = [];
      await stopPellum(server, errors);
      if (errors.length > 0) throw errors[0];
      restart.endedAt = performance.now();
      restart.ended = users.length;
      // Two users come and are answered while the node is gone.
      await arrivals(restart.ended + 2);
      await Promise.all(users.slice(restart.ended, restart.ended + 2).map((u) => u.page));
      restart.startedAt = performance.now();
      const again = await startPellum({ args: NODE_ARGS(id), env: { ZOL_TEST_CLOCK: suite.clock.file }, port: server.port });
      suite.nodes[index] = { id, server: again };
      await answersPing(again);
      restarts.push(restart);
    }
    await arrivals(users.length + USERS_AFTER_RESTART);
  } finally {
    clearInterval(pace);
  }
  const answers = await Promise.all(users.map((u) => u.done));
  const failed = answers.filter((a) => a.status !== 200 || !/_\d+$/.test(a.session) || a.files.length > 0);
  assert.deepEqual(failed, [], `${failed.length} of ${answers.length} new users got no page or not all of its files`);
  for (const { id, stopped, ended, endedAt, startedAt } of restarts) {
    assert.ok(ended > stopped, `new users came while node ${id} stopped`);
    // Those whose "/m" was sent after the node had ended and answered before it was started
    // again were all taken by another node.
    const whileGone = answers.filter((a) => a.sent >= endedAt && a.answered <= startedAt);
    assert.ok(whileGone.length >= 2, `${whileGone.length} users came and were answered while node ${id} was gone`);
    for (const a of whileGone) assert.doesNotMatch(a.session, new RegExp(`_${id}$`), a.address);
  }
  // nginx asked a stopping node first for some of them, and then another one.
  const retried = (await accessLog(suite.front, ['/m'])).filter((l) => l.uri === '/m' && l.upstream.includes(','));
  assert.ok(retried.length > 0, 'no new user was sent on from a stopping node');
});

test('node commands: the front server\'s clients reach none, the machine itself all', async () => {
  // nginx passes none on, however the path is written.
  for (const command of ['/terminate_node', '/all_sessions', '/read_status@3', '/TERMINATE_NODE', '//terminate_node', '/terminate%5Fnode']) {
    const answer = await fetch(`${suite.front.url}${command}`);
    assert.equal(answer.status, 404, command);
    await answer.arrayBuffer();
  }

  // Passed on by a front server for another address, a node runs none of them: they are ordinary
  // documents, and the client is named in the log once.
  const [{ server: first }, { id: lastId, server: last }] = suite.nodes;
  const client = '192.0.2.7';
  for (const command of ['/terminate_node', '/all_sessions', '/terminate_node']) {
    const answer = await fetch(`${first.url}${command}`, { headers: { 'Zol-remoteip': client, 'Zol-Host': 'public.example' } });
    assert.equal(answer.status, 200);
    const text = await answer.text();
    assert.match(text, /Invalid session or session Timeout\./, `${command}: ${text}`);
  }
  const refusals = filesText(path.join(first.folder, 'log')).split('\n').filter((line) => line.includes('Node command'));
  assert.equal(refusals.length, 1, refusals.join('\n'));
  assert.ok(refusals[0].includes(`[${client}]`) && refusals[0].includes('"terminate_node" refused'), refusals[0]);

  // Both nodes live and answer the machine itself.
  for (const { server } of suite.nodes) assert.ok(Array.isArray(await sessionsOf(server)));
  const bye = await fetch(`${last.url}/terminate_node`);
  assert.equal(await bye.text(), 'OK');
  assert.deepEqual(await last.exit, { code: 0, signal: null });
  assert.ok(filesText(path.join(last.folder, 'log')).includes(`Node-${lastId}, Terminate Started.`));
});
