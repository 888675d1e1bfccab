// The web monitor in a real browser. Against pellum: "/server" shows the panel with its visible
// tabs and its grids' labels; the uptime cell ticks in the page while no tick of its own reaches
// the server; a session opened elsewhere raises the sessions figure within a refresh round. With
// the test program, whose test form gives the module a login handler that accepts the user and
// password this suite puts into its environment: a wrong password leaves the login form, the
// right one, typed over the wrong one selected, opens the panel, and the screen mask covers the
// login form while an answer is held;
// the password is in none of the program's log files. No page error, console error or failed
// request on the way. The screenshot test-artifacts/monitor.png is kept in the build tree.
import assert from 'node:assert/strict';
import crypto from 'node:crypto';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';

import {
  WAIT_LIMIT_MS,
  assertNoProblems,
  filesText,
  keepScreenshot,
  openWatchedPage,
  programClock,
  startPellum,
  stopPellum,
  useBrowserSuite,
  withPage,
} from './harness.mjs';
import { PHONE, eventParams, holdClickAnswer, isEvent, loadStartPage, mainFormGlyph, openTestForm, shownMaskBox } from './pages.mjs';

const suite = useBrowserSuite();

const contextOptions = { viewport: { width: 1024, height: 768 } };

// The browser name of a grid of the panel, once the panel is there.
async function gridName(page, grid) {
  const handle = await page.waitForFunction(
    (g) => window.ServerControlPanelForm && window.ServerControlPanelForm[g] && window.ServerControlPanelForm[g].nm,
    grid,
  );
  return handle.jsonValue();
}

// The text a cell of a grid shows (the server's column and row).
function cellText(page, grid, col, row) {
  return page.locator(`#${grid}_id [data-recordindex="${row}"] td.x-grid-cell`).nth(col).textContent();
}

function waitCell(page, grid, col, row, predicate, arg) {
  return page.waitForFunction(
    ([g, c, r, source, a]) => {
      const td = document.querySelectorAll(`#${g}_id [data-recordindex="${r}"] td.x-grid-cell`)[c];
      // eslint-disable-next-line no-new-func
      return !!td && new Function('text', 'arg', source)(td.textContent.trim(), a);
    },
    [grid, col, row, predicate, arg],
  );
}

test('the monitor shows its figures, ticks its uptime in the page and counts new sessions', async () => {
  await withPage(
    suite.browser,
    async (page) => {
      const eventObjects = new Set();
      page.on('request', (request) => {
        if (!isEvent(request.url())) return;
        const params = eventParams(request);
        if (params.get('Evt') === 'timer') eventObjects.add(params.get('Obj'));
      });
      await loadStartPage(page, suite.server.url, '/server', '/server');
      const status = await gridName(page, 'ZolStringGrid1');
      const resources = await gridName(page, 'ZolStringGrid2');

      // The visible tabs; the extension library's stays hidden.
      const tabs = await page.evaluate(() =>
        Ext.ComponentQuery.query('tab')
          .filter((t) => !t.hidden)
          .map((t) => t.getText()),
      );
      assert.deepEqual(tabs, ['Status', 'Resources', 'Thread Pool']);
      assert.equal(
        await page.evaluate(() => window.ServerControlPanelForm.window.getTitle()),
        'New Application - ZolGUI Server',
      );

      const labels = [
        [status, 1, 0, 'Current'], [status, 2, 0, 'Peak'], [status, 3, 0, 'Max'],
        [status, 0, 1, 'Sessions'], [status, 0, 2, 'Requests'], [status, 0, 3, 'Purged Files/Folders'],
        [status, 1, 4, 'Sent'], [status, 2, 4, 'Received'], [status, 3, 4, 'Compression'],
        [status, 0, 5, 'Bytes'], [status, 1, 6, 'Day(s)'], [status, 2, 6, 'H : M : S'], [status, 0, 7, 'Uptime'],
      ];
      for (const [grid, col, row, text] of labels)
        assert.equal((await cellText(page, grid, col, row)).trim(), text, `${grid} (${col},${row})`);
      // A label cell is drawn grey and bold.
      const look = await page
        .locator(`#${status}_id [data-recordindex="1"] td.x-grid-cell`)
        .first()
        .evaluate((td) => {
          const inner = td.querySelector('.x-grid-cell-inner') || td;
          return { background: getComputedStyle(td).backgroundColor, weight: getComputedStyle(inner).fontWeight };
        });
      assert.equal(look.background, 'rgb(224, 224, 224)');
      assert.ok(Number(look.weight) >= 700 || look.weight === 'bold', JSON.stringify(look));

      // The uptime ticks in the page: days, then hours, minutes and seconds.
      await waitCell(page, status, 2, 7, 'return /^\\d\\d:\\d\\d:\\d\\d$/.test(text);');
      const first = (await cellText(page, status, 2, 7)).trim();
      await waitCell(page, status, 2, 7, 'return /^\\d\\d:\\d\\d:\\d\\d$/.test(text) && text !== arg;', first);
      const second = (await cellText(page, status, 2, 7)).trim();
      await waitCell(page, status, 2, 7, 'return /^\\d\\d:\\d\\d:\\d\\d$/.test(text) && text !== arg;', second);
      assert.match((await cellText(page, status, 1, 7)).trim(), /^\d+$/);
      // Of the timers only the refresh posts: the uptime's ticks stay in the page.
      assert.ok(eventObjects.size <= 1, [...eventObjects].join(', '));

      // The resources sheet's grid: memory in K, the processor's load in per cent.
      assert.equal((await cellText(page, resources, 0, 8)).trim(), 'Connections (Pooled)');
      assert.match((await cellText(page, resources, 1, 1)).trim(), /^[\d,]+ K$/);
      assert.match((await cellText(page, resources, 1, 3)).trim(), /^\d+\.\d %$/);

      // A session opened elsewhere shows within a refresh round.
      const sessions = Number((await cellText(page, status, 1, 1)).trim());
      await withPage(suite.browser, async (other) => {
        await other.goto(`${suite.server.url}/`);
        await other.waitForFunction(() => typeof window._S_ID === 'string');
        await waitCell(page, status, 1, 1, 'return Number(text) > arg;', sessions);
      });
      await keepScreenshot(page, 'monitor.png');
    },
    { contextOptions },
  );
});

// The test program with the monitor's login handler; the password is new for every run.
const credentials = { user: 'watcher', password: `pw-${crypto.randomBytes(6).toString('hex')}` };
let loginServer = null;

before(async () => {
  process.env.MONITOR_TEST_USER = credentials.user;
  process.env.MONITOR_TEST_PASSWORD = credentials.password;
  loginServer = await startPellum({ binary: process.env.BROWSER_APP_BIN });
});

after(async () => {
  const errors = [];
  if (loginServer) await stopPellum(loginServer, errors);
  if (errors.length > 0) throw errors[0];
});

test('a login handler puts the login form in front of the monitor', async () => {
  await withPage(
    suite.browser,
    async (page) => {
      // The test form gives the module its login handler.
      await withPage(suite.browser, async (setup) => {
        await loadStartPage(setup, loginServer.url, '/', '/');
        await openTestForm(setup, 'TMonitorLoginForm');
        await setup.getByText('Monitor login on', { exact: true }).first().waitFor();
      });

      await loadStartPage(page, loginServer.url, '/server', '/server');
      await page.waitForFunction(() => window.ZolControlLogin && window.ZolControlLogin.ZolEdit2);
      assert.equal(await page.evaluate(() => window.ServerControlPanelForm === undefined), true);
      const user = page.locator('#' + (await page.evaluate(() => ZolControlLogin.ZolEdit1.nm)) + '_id input');
      const password = page.locator('#' + (await page.evaluate(() => ZolControlLogin.ZolEdit2.nm)) + '_id input');
      assert.equal(await password.getAttribute('type'), 'password');
      const loginButton = await page.evaluate(() => ZolControlLogin.ZolButton1.nm);
      const loginButtonEl = page.locator(`#${loginButton}_id`);

      // A wrong password: the login form stays. The answer is held meanwhile, with the mask over
      // the form.
      const hold = await holdClickAnswer(page, loginButton);
      await user.fill(credentials.user);
      await password.fill('not-the-password');
      await loginButtonEl.click();
      await hold.held;
      const formBox = await page.evaluate(() => {
        const r = ZolControlLogin.window.el.dom.getBoundingClientRect();
        return { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
      });
      const covered = await shownMaskBox(page);
      assert.ok(
        // The window's border may stay outside the mask.
        covered.left <= formBox.left + 3 && covered.top <= formBox.top + 3 &&
          covered.right >= formBox.right - 3 && covered.bottom >= formBox.bottom - 3,
        `mask ${JSON.stringify(covered)} over the form ${JSON.stringify(formBox)}`,
      );
      const answered = page.waitForResponse((r) => isEvent(r.url()));
      hold.release();
      await answered;
      await hold.stop();
      await page.waitForFunction(() => ![...document.querySelectorAll('.x-mask')].some((m) => m.offsetParent !== null));
      assert.equal(await page.evaluate(() => window.ServerControlPanelForm === undefined), true);
      assert.equal(await page.evaluate(() => ZolControlLogin.window.isVisible()), true);

      // The right one opens the panel, typed over the wrong one, selected as the field takes the
      // focus: as the navigation keys focus a field with its text selected, and as a user's
      // selection does.
      assert.equal(await password.inputValue(), 'not-the-password');
      await user.focus();
      await page.evaluate(() => ZolControlLogin.ZolEdit2.focus(true));
      await page.keyboard.type('again');
      assert.equal(await password.inputValue(), 'again');
      await user.focus();
      await password.selectText();
      await password.pressSequentially(credentials.password);
      assert.equal(await password.inputValue(), credentials.password);
      await loginButtonEl.click();
      const status = await gridName(page, 'ZolStringGrid1');
      await waitCell(page, status, 0, 1, 'return text === "Sessions";');
      assert.equal(await page.evaluate(() => ZolControlLogin.window.isVisible()), false);
    },
    { contextOptions },
  );
  // The password went to the handler only.
  const logs = filesText(path.join(loginServer.folder, 'log'));
  assert.equal(logs.includes(credentials.password), false);
});

// The hours, minutes and seconds of the uptime the page shows, in seconds with its days.
async function shownUptime(page, grid) {
  await waitCell(page, grid, 2, 7, 'return /^\\d\\d:\\d\\d:\\d\\d$/.test(text);');
  const days = Number((await cellText(page, grid, 1, 7)).trim());
  const [h, m, s] = (await cellText(page, grid, 2, 7)).trim().split(':').map(Number);
  return days * 86400 + h * 3600 + m * 60 + s;
}

test('the uptime is right whatever the browser\'s time zone', async () => {
  for (const timezoneId of ['Europe/Berlin', 'America/New_York']) {
    await withPage(
      suite.browser,
      async (page) => {
        assert.equal(await page.evaluate(() => Intl.DateTimeFormat().resolvedOptions().timeZone), timezoneId);
        await loadStartPage(page, suite.server.url, '/server', '/server');
        const status = await gridName(page, 'ZolStringGrid1');
        const shown = await shownUptime(page, status);
        const now = Date.now();
        // The server started after it was started and before it named its port.
        const least = Math.floor((now - suite.server.ready) / 1000) - 2;
        const most = Math.ceil((now - suite.server.started) / 1000) + 2;
        assert.ok(least <= shown && shown <= most, `${timezoneId}: uptime ${shown} s, ran ${least} to ${most} s`);
        if (timezoneId === 'America/New_York') await keepScreenshot(page, 'monitor-new-york.png');
      },
      { contextOptions: { ...contextOptions, timezoneId } },
    );
  }
});

// Pellum on a terminal with /d, whose key pauses and resumes the listener, on a clock the suite moves.
const clockFolder = fs.mkdtempSync(path.join(os.tmpdir(), 'pellum-clock-'));
const clock = programClock(clockFolder);
let terminalServer = null;

// A file whose fetch moves the byte figures by several K each way.
const TRAFFIC_FILE = 'traffic.txt';

before(async () => {
  terminalServer = await startPellum({
    args: ['/d'],
    terminal: true,
    env: { ZOL_TEST_CLOCK: clock.file },
    files: { [TRAFFIC_FILE]: crypto.randomBytes(20000).toString('hex') },
  });
});

async function traffic() {
  const answer = await fetch(`${terminalServer.url}/files/${TRAFFIC_FILE}`, {
    headers: { 'Accept-Encoding': 'identity', 'X-Filler': 'x'.repeat(4000) },
  });
  assert.equal(answer.status, 200);
  await answer.arrayBuffer();
}

after(async () => {
  const errors = [];
  if (terminalServer) await stopPellum(terminalServer, errors);
  fs.rmSync(clockFolder, { recursive: true, force: true });
  if (errors.length > 0) throw errors[0];
});

test('after a pause and resume the figures move on', async () => {
  // The monitor's refresh is refused (503) while the server is paused.
  let paused = false;
  await withPage(
    suite.browser,
    async (page) => {
      await loadStartPage(page, terminalServer.url, '/server', '/server');
      const status = await gridName(page, 'ZolStringGrid1');
      const bytes = async () => [(await cellText(page, status, 1, 5)).trim(), (await cellText(page, status, 2, 5)).trim()];
      // Traffic, then a refresh round shows both figures moved.
      const moves = async () => {
        const was = await bytes();
        await traffic();
        await waitCell(page, status, 1, 5, 'return text !== arg;', was[0]);
        await waitCell(page, status, 2, 5, 'return text !== arg;', was[1]);
      };
      await moves();

      // A refresh while paused is refused: the page shows the connection error.
      paused = true;
      terminalServer.press(' ');
      await page.locator('#zol-conn-error').waitFor({ state: 'visible' });
      terminalServer.press(' ');
      await page.locator('#zol-conn-error').waitFor({ state: 'detached' });
      // The refused refresh went again; the rounds after it go on.
      await moves();
      await moves();
      paused = false;
      await keepScreenshot(page, 'monitor-resumed.png');
    },
    { contextOptions, ignoreRequest: (url) => paused && isEvent(url) },
  );
});

// The cache folder of a session of the program in folder.
function sessionFolder(server, sessionId) {
  return path.join(server.folder, 'cache', 'pellum', sessionId);
}

async function folderGone(folder) {
  const end = Date.now() + WAIT_LIMIT_MS;
  while (fs.existsSync(folder)) {
    assert.ok(Date.now() < end, `${folder} is still there`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

// Opens path in a page of a new context that leaves no word when it goes (the browser crashed or
// lost its network); the session id of the page, once ready(page) has settled.
async function openAndLeave(url, path, finalPath, contextOptions, ready) {
  const { context, page, problems } = await openWatchedPage(suite.browser, { contextOptions });
  try {
    const start = await loadStartPage(page, url, path, finalPath);
    await ready(page);
    await page.evaluate(() => {
      window._cunld_ = () => {};
    });
    assertNoProblems(problems);
    return start.sessionHeader;
  } finally {
    await context.close();
  }
}

test('the monitor\'s session ends a minute after its browser goes', async () => {
  const url = terminalServer.url;
  const monitor = await openAndLeave(url, '/server', '/server', contextOptions, (page) => gridName(page, 'ZolStringGrid1'));
  // A session of the application that had its first answer keeps the full time-out.
  const used = await openAndLeave(url, '/', '/m', PHONE, (page) => mainFormGlyph(page));
  // A page that never sent an event goes after 30 s.
  const shadowAnswer = await fetch(`${url}/m`);
  await shadowAnswer.text();
  const shadow = shadowAnswer.headers.get('session_id');
  for (const id of [monitor, used, shadow]) assert.ok(fs.existsSync(sessionFolder(terminalServer, id)), id);

  // Past the page's 30 s, within the monitor's minute: the round that ends the page leaves the monitor.
  clock.advance(40000);
  await folderGone(sessionFolder(terminalServer, shadow));
  assert.ok(fs.existsSync(sessionFolder(terminalServer, monitor)), 'the monitor\'s session is there at 40 s');
  // Past the minute: the monitor goes, the used session stays.
  clock.advance(25000);
  await folderGone(sessionFolder(terminalServer, monitor));
  assert.ok(fs.existsSync(sessionFolder(terminalServer, used)), 'the used session is there at 65 s');
});
