// Events of the framework's request queue against a test program whose browser object echoes,
// on its desktop page ("/") and its mobile page ("/m"): both pages start without an error in the
// session of their "session_id" header, an event to an unknown object shows the server's alert,
// quick events run in the order they were made, a request whose answer is lost is sent again
// with "_f_=1" and answered from the session's cache without running twice, and Base64 answers
// decode.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { useBrowserSuite, withPage } from './harness.mjs';
import {
  eventOf,
  eventParams,
  isEvent,
  loadStartPage,
  postUnknownEvent,
  requestsDone,
  unknownObjectAlert,
} from './pages.mjs';

const suite = useBrowserSuite({ binary: process.env.BROWSER_APP_BIN });

const pages = [
  { name: 'desktop', path: '/', event: 'click' },
  { name: 'mobile', path: '/m', event: 'tap' },
];

// Whether response answers the report of the page's size that a main form sends at start: the
// mobile form's "vpsize"; the desktop form's viewport "resize", which its window's first
// activation asks for and which, unlike the window's own "resize", names no "this".
function isStartReport(response, path) {
  const evt = eventOf(response.request());
  if (path === '/m') return evt === 'vpsize';
  return evt === 'resize' && !eventParams(response.request()).has('this');
}

// Opens a page of the test program and waits for its echo object. Each main form reports the
// page's size at start, after the window's own start-up events; that report's answer is waited
// for too, and then until its script has run and no request it made is under way or waiting, so
// that the events a test sends are the only ones under way.
async function openEchoPage(page, path) {
  const firstReport = page.waitForResponse((response) => isStartReport(response, path));
  const start = await loadStartPage(page, suite.server.url, path, path);
  await firstReport;
  await requestsDone(page);
  await page.waitForFunction(() => window.__echoObj && Array.isArray(window.__echo));
  return start;
}

// Sends the echo events of params (one object of parameters each) at once, without waiting
// between them, and waits until as many echoes have come back in all.
async function echo(page, params) {
  const before = await page.evaluate(() => window.__echo.length);
  await page.evaluate((list) => {
    for (const p of list) window.ajaxRequest(window.__echoObj, 'echo', p);
  }, params);
  await page.waitForFunction((count) => window.__echo.length >= count, before + params.length);
  return page.evaluate(() => ({ echoed: window.__echo.slice(), runs: window.__echoRuns, text: window.__echoText }));
}

for (const { name, path, event } of pages) {
  test(`${name} page: starts in the session of its "session_id" header`, async () => {
    await withPage(suite.browser, async (page) => {
      const start = await openEchoPage(page, path);
      assert.match(start.sessionHeader, /^\w{8,}$/);
      assert.equal(start.sessionKey, `_S_ID=${start.sessionHeader}`);
      const prefix = path === '/m' ? '/m/' : '/';
      for (const src of start.scripts) assert.ok(src.startsWith(prefix), `${src} is below ${prefix}`);
      const eventUrl = await page.evaluate(() => Ext.appUri);
      assert.equal(eventUrl, `${prefix}HandleEvent`);
    });
  });

  test(`${name} page: an event to an object the session does not know shows the server's alert`, async () => {
    await withPage(suite.browser, async (page) => {
      await openEchoPage(page, path);
      assert.equal(await postUnknownEvent(page, 'O1AB', event), unknownObjectAlert(event, 'O1AB'));
      // The session goes on: the next event of a known object runs.
      const after = await echo(page, [{ n: 'after' }]);
      assert.deepEqual(after.echoed, ['after']);
    });
  });

  test(`${name} page: quick events run once each in the order they were made`, async () => {
    await withPage(suite.browser, async (page) => {
      await openEchoPage(page, path);
      const sent = [];
      page.on('request', (request) => {
        if (isEvent(request.url())) sent.push(request);
      });
      const numbers = Array.from({ length: 25 }, (_, i) => String(i));
      const result = await echo(page, numbers.map((n) => ({ n })));
      assert.deepEqual(result.echoed, numbers);
      assert.equal(result.runs, numbers.length);
      // Events are posts whose URL carries only the session key and the number, the event in
      // the form-encoded body, numbered on without a gap (a viewport report of the mobile page
      // may come between them).
      const seqs = sent.map((request) => {
        assert.equal(request.method(), 'POST');
        assert.equal(request.headers()['content-type'], 'application/x-www-form-urlencoded; charset=UTF-8');
        const query = new URL(request.url()).searchParams;
        assert.deepEqual([...query.keys()], ['_S_ID', '_seq_'], request.url());
        const evt = new URLSearchParams(request.postData()).get('Evt');
        assert.ok(['echo', 'vpsize'].includes(evt), evt);
        return parseInt(query.get('_seq_'), 16);
      });
      assert.deepEqual(seqs, seqs.map((_, i) => seqs[0] + i));
      assert.equal(sent.filter((request) => eventOf(request) === 'echo').length, numbers.length);
    });
  });

  test(`${name} page: a lost answer is asked for again with "_f_=1" and comes from the cache`, async () => {
    const dropped = new Set();
    await withPage(
      suite.browser,
      async (page) => {
        await openEchoPage(page, path);
        await echo(page, [{ n: 'first' }]);
        const resent = [];
        let droppedBody = null;
        // The request reaches the session, which runs the event; its answer never reaches the page.
        await page.route(
          (url) => isEvent(url.href),
          async (route) => {
            const url = route.request().url();
            if (eventParams(route.request()).get('n') !== 'lost') {
              await route.continue();
              return;
            }
            if (new URL(url).searchParams.get('_f_') === '1') {
              resent.push(url);
              await route.continue();
              return;
            }
            const answer = await route.fetch();
            droppedBody = await answer.text();
            dropped.add(url);
            await route.abort('connectionreset');
          },
        );
        const resentAnswer = page.waitForResponse(
          (response) => isEvent(response.url()) && new URL(response.url()).searchParams.get('_f_') === '1',
        );
        const result = await echo(page, [{ n: 'lost' }, { n: 'next' }]);
        assert.deepEqual(result.echoed, ['first', 'lost', 'next']);
        assert.equal(result.runs, 3, 'every event ran once');
        assert.equal(dropped.size, 1);
        assert.equal(resent.length, 1);
        const first = new URL([...dropped][0]).searchParams;
        const again = new URL(resent[0]).searchParams;
        assert.equal(again.get('_seq_'), first.get('_seq_'), 'the resend carries the same number');
        assert.equal(again.get('_fs_'), '0', 'the lost attempt had no answer');
        // The answer to the resend is the one the lost attempt got: the session's cached answer.
        const cached = await (await resentAnswer).text();
        assert.match(droppedBody, /window\.__echoRuns=2;/);
        assert.equal(cached, droppedBody);
        // The connection error shown while the answer was missing is gone again.
        assert.equal(await page.evaluate(() => document.getElementById('zol-conn-error')), null);
      },
      { ignoreRequest: (url) => dropped.has(url) },
    );
  });

  test(`${name} page: Base64 answers decode to the text the session wrote`, async () => {
    await withPage(suite.browser, async (page) => {
      await openEchoPage(page, path);
      const texts = ['plain', 'äöü ß € 𝄞', '"quoted" \'single\' <tag> & 100% + more', 'line\nbreak\ttab\\'];
      const answers = [];
      page.on('response', (response) => {
        if (eventOf(response.request()) === 'echo') answers.push(response);
      });
      await page.evaluate(() => {
        window.zolSyncObj.base64 = true;
      });
      for (const [i, t] of texts.entries()) {
        const result = await echo(page, [{ n: String(i), t }]);
        assert.equal(result.text, t);
      }
      assert.equal(answers.length, texts.length);
      for (const answer of answers) {
        assert.equal(new URL(answer.url()).searchParams.get('base64'), '1');
        assert.match(await answer.text(), /^___BASE64___[A-Za-z0-9+/=]+$/);
      }
    });
  });
}
