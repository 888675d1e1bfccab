// Pellum in a phone's browser: "/" ends on the mobile page, whose form shows its title and its
// image button once the viewport's first report is answered; the button's glyph comes from the
// cache at 64 x 64; a tap on the button (it has no handler) sends no event; the viewport is
// reported once after load and once per change of its size (a "resize" that leaves the size as it
// was, which browsers fire on their own schedule, sends nothing), and the report is answered. A request over the server's body limit is refused (413): the
// page shows the failure, its number goes again without the event, and the next event runs. No
// page error, console error or failed request on the way (but the one refusal). Users behind one
// address, whose other browsers keep most of what it may have of the server's connections, open
// the page at once, while another address holds all it may with requests that never end: every
// page starts. Screenshots of the form are kept
// in the build tree's test-artifacts/ (ZOL_TEST_ARTIFACTS).
import assert from 'node:assert/strict';
import { once } from 'node:events';
import http from 'node:http';
import net from 'node:net';
import { test } from 'node:test';

import { assertNoProblems, keepScreenshot, openWatchedPage, useBrowserSuite, withPage } from './harness.mjs';
import {
  CACHE_PATH,
  PHONE,
  eventOf,
  eventParams,
  isEvent,
  loadStartPage,
  mainFormGlyph,
  postUnknownEvent,
  unknownObjectAlert,
} from './pages.mjs';

const suite = useBrowserSuite();

test('a phone opening / sees the mobile form with its image button; a tap sends nothing, a resize is answered', async () => {
  await withPage(
    suite.browser,
    async (page) => {
      // The viewport's reports (width and height) apart from the other events: a report may come
      // at any moment, whenever the browser fires "resize".
      const events = [];
      const reports = [];
      page.on('request', (request) => {
        const evt = eventOf(request);
        if (evt === 'vpsize') {
          const params = eventParams(request);
          reports.push([params.get('width'), params.get('height')]);
        } else if (evt !== null) events.push(evt);
      });
      const upright = [String(PHONE.viewport.width), String(PHONE.viewport.height)];
      // The page's own request for a cached image: the button's glyph, drawn once the form shows.
      const glyphAnswer = page.waitForResponse((response) => new RegExp(CACHE_PATH).test(new URL(response.url()).pathname));
      const firstReport = page.waitForResponse((response) => eventOf(response.request()) === 'vpsize');
      await loadStartPage(page, suite.server.url, '/', '/m');
      assert.equal((await firstReport).status(), 200);
      const loaded = await glyphAnswer;

      const glyph = await mainFormGlyph(page);
      assert.match(glyph.icon, new RegExp(CACHE_PATH), `the glyph ${glyph.icon} comes from the cache`);
      assert.equal(new URL(loaded.url()).pathname, glyph.icon);
      assert.equal(loaded.status(), 200);
      assert.ok(glyph.drawn, `the button draws its glyph ${glyph.icon}`);
      assert.ok(glyph.whole, `the button draws its whole glyph: ${JSON.stringify(glyph)}`);
      assert.deepEqual([glyph.width, glyph.height], [64, 64]);

      await keepScreenshot(page, 'pellum-mobile.png');

      // The viewport fires "resize" with its size unchanged, as browsers do on their own (one soon
      // after load): once the page has handled it, nothing was reported.
      await page.evaluate(() => {
        const size = Ext.Viewport.getSize();
        Ext.Viewport.fireEvent('resize', Ext.Viewport, size.width, size.height, size.width, size.height);
      });
      await page.waitForFunction(() => !zolRt.resizeTimer);

      // The button has no handler: a tap sends no event. Requests leave in order, so once an event
      // posted after the tap is answered, one the tap had sent would have been seen before it.
      const before = events.length;
      await page.getByText('ZolmBitBtn1', { exact: true }).first().tap();
      assert.equal(await postUnknownEvent(page, 'O7F', 'probe'), unknownObjectAlert('probe', 'O7F'));
      assert.deepEqual(events.slice(before), ['probe'], 'the tap sent no event');
      assert.deepEqual(reports, [upright], 'one report after load');

      // Turned sideways: the viewport's new size is reported and answered, and the form stays.
      const sideways = { width: PHONE.viewport.height, height: PHONE.viewport.width };
      const report = page.waitForResponse((response) => {
        const params = eventParams(response.request());
        return (
          eventOf(response.request()) === 'vpsize' &&
          params.get('width') === String(sideways.width) &&
          params.get('height') === String(sideways.height)
        );
      });
      await page.setViewportSize(sideways);
      const answer = await report;
      assert.equal(answer.status(), 200);
      await answer.text();
      await mainFormGlyph(page);
      await page.waitForFunction(() => !zolRt.resizeTimer);
      assert.equal(await postUnknownEvent(page, 'O7F', 'probe'), unknownObjectAlert('probe', 'O7F'));
      assert.deepEqual(reports, [upright, [String(sideways.width), String(sideways.height)]], 'one report per turn');
    },
    { contextOptions: PHONE },
  );
});

// The server's default limit of a body that is no upload is 1 MiB.
const BODY_LIMIT = 1 << 20;

test('a request over the body limit on the mobile page is reported, its number goes again empty, the next event runs', async () => {
  const tooLarge = new Set();
  await withPage(
    suite.browser,
    async (page) => {
      // The page's requests, the viewport's reports apart: a report may come at any moment.
      const sent = [];
      const reports = [];
      page.on('request', (request) => {
        if (!isEvent(request.url())) return;
        if ((request.postData()?.length ?? 0) > BODY_LIMIT) tooLarge.add(request.url());
        (eventOf(request) === 'vpsize' ? reports : sent).push(request);
      });
      await loadStartPage(page, suite.server.url, '/m', '/m');
      await mainFormGlyph(page);

      const refused = page.waitForResponse((response) => tooLarge.has(response.url()));
      const filled = page.waitForResponse(
        (response) => isEvent(response.url()) && new URL(response.url()).searchParams.get('_fs_') === '413',
      );
      await page.evaluate((size) => window.ajaxRequest({ nm: 'O7F' }, 'big', { big: 'a'.repeat(size) }), 2 * BODY_LIMIT);
      const refusal = await refused;
      assert.equal(refusal.status(), 413);

      // The same number went again with an empty body and no event, and was answered.
      const filler = await filled;
      assert.equal(filler.status(), 200);
      const number = new URL(refusal.url()).searchParams.get('_seq_');
      assert.equal(new URL(filler.url()).searchParams.get('_seq_'), number);
      assert.equal(filler.request().postData() ?? '', '');

      // The page shows the failure with its status until it is closed.
      const message = `${await page.evaluate(() => window._ajxflerr)} (413 ${refusal.statusText()})`;
      await page.getByText(message, { exact: true }).waitFor({ state: 'visible' });
      await keepScreenshot(page, 'pellum-refused.png');
      await page.getByText('OK', { exact: true }).tap();
      await page.getByText(message, { exact: true }).waitFor({ state: 'hidden' });
      await page.waitForFunction(() => window._ajxerr === false);

      // The next event runs: the session answers it.
      assert.equal(await postUnknownEvent(page, 'O7F', 'probe'), unknownObjectAlert('probe', 'O7F'));
      assert.deepEqual(
        sent.map((r) => [eventOf(r), new URL(r.url()).searchParams.get('_seq_')]).slice(-3),
        [
          ['big', number],
          [null, number],
          ['probe', (parseInt(number, 16) + 1).toString(16)],
        ],
      );
      // The viewport was reported once, first, when the page had loaded.
      assert.deepEqual(
        reports.map((r) => new URL(r.url()).searchParams.get('_seq_')),
        ['0'],
        'one report after load',
      );
    },
    { contextOptions: PHONE, ignoreRequest: (url) => tooLarge.has(url) },
  );
});

// Opens count connections to port from the loopback address from, each sending head (a request that
// never ends), one after another; resolves with them once all are open. The caller destroys them.
async function slowRequests(port, from, count, head) {
  const sockets = [];
  try {
    for (let i = 0; i < count; i++) {
      const socket = net.connect({ host: '127.0.0.1', port, localAddress: from });
      sockets.push(socket);
      // The server may close the ones past what it keeps of one address.
      socket.on('error', () => {});
      await once(socket, 'connect');
      socket.write(head);
    }
    return sockets;
  } catch (error) {
    for (const socket of sockets) socket.destroy();
    throw error;
  }
}

// Holds count connections to origin that have each been used for a request and are kept open
// for the next, as browsers that have their page keep them; destroy() closes them.
async function keptConnections(origin, count) {
  const agent = new http.Agent({ keepAlive: true, maxSockets: count });
  try {
    await Promise.all(
      Array.from({ length: count }, async () => {
        const response = await new Promise((resolve, reject) =>
          http.get(`${origin}/`, { agent }, resolve).on('error', reject),
        );
        response.resume();
        await once(response, 'end');
        assert.equal(response.statusCode, 200);
      }),
    );
    return agent;
  } catch (error) {
    agent.destroy();
    throw error;
  }
}

// An office behind one address: most of the connections the address may have served at once (a
// quarter of the server's 500) are kept by browsers that have their pages, when a few more users
// open the page at once, six connections each. Meanwhile another address holds all it may with
// requests that never end, and as many wait for a place.
test('users behind a busy address open /m at once and every page starts, while another address holds its share', async () => {
  const office = await keptConnections(suite.server.url, 115);
  const users = [];
  let hog = [];
  try {
    hog = await slowRequests(suite.server.port, '127.0.0.2', 250, 'GET /m HTTP/1.1\r\nHost: x\r\nX-Slow: ');
    for (let i = 0; i < 4; i++) users.push(await openWatchedPage(suite.browser));
    await Promise.all(
      users.map(async ({ page }) => {
        await loadStartPage(page, suite.server.url, '/m', '/m');
        await mainFormGlyph(page);
      }),
    );
    for (const { problems } of users) assertNoProblems(problems);
  } finally {
    await Promise.all(users.map(({ context }) => context.close()));
    for (const socket of hog) socket.destroy();
    office.destroy();
  }
});
