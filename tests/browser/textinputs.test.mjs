// The text inputs on a desktop test form in a desktop browser: lower-case text typed into the
// upper-case edit comes back upper-cased from the server (its OnChange names the window after
// it); a number above the number edit's maximum comes back as the maximum; the masked edit shows
// its mask; the formatted number edit shows grouped digits; a button's Lines.Add appears at the
// end of the memo, on a line of its own whether or not the typed text before it ended with a line
// break, and the server holds the lines the browser shows (the HTML memo's added lines likewise, in
// its source); the HTML memo shows no toolbar. Clicks made before the answer to an earlier one
// arrived (a double click on a button that adds a line, or that button and at once another), and a
// line typed into a memo while its button's answer is on its way, leave the server holding the
// lines the browser shows. jQuery and both plug-ins are on the page.
// Long and awkward texts (4,500 CJK characters in the memo, the form encoding's own characters in
// an edit) reach the server byte for byte through a short URL, and the session's next click is
// answered at once; a text over the server's body limit is refused (413) and reported, and the
// session goes on. No page error, console error or failed request on the way (but the one
// refusal). The form opened and closed forty times in one page leaves nothing there, its HTML
// editor's frames included; a page reloaded while the form is open goes without a script error.
// Screenshots of the form are kept in the build tree's test-artifacts/ (ZOL_TEST_ARTIFACTS).
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { test } from 'node:test';

import { WAIT_LIMIT_MS, keepScreenshot, useBrowserSuite, withPage } from './harness.mjs';
import {
  assertClosedFormLeavesNothing,
  closeByTool,
  collectDialogs,
  holdClickAnswer,
  isEvent,
  loadStartPage,
  openTestForm,
  requestsDone,
  shownWindow,
} from './pages.mjs';

const suite = useBrowserSuite({ binary: process.env.BROWSER_APP_BIN });

const contextOptions = { viewport: { width: 1024, height: 768 } };

// The browser name of the first rendered component of the query whose member has the value.
async function rendered(page, query, member, value) {
  const handle = await page.waitForFunction(
    ([q, m, v]) => {
      const c = Ext.ComponentQuery.query(q).find((x) => x[m] === v && x.rendered && !x.isDestroyed);
      return c ? c.nm : null;
    },
    [query, member, value],
  );
  return handle.jsonValue();
}

// The browser name of the rendered field with the label.
const field = (page, label) => rendered(page, '*', 'fieldLabel', label);
// The browser name of the rendered button with the text.
const button = (page, text) => rendered(page, 'button', 'text', text);

async function inputOf(page, nm) {
  const id = await page.evaluate((n) => window[n].inputEl.dom.id, nm);
  return page.locator(`#${id}`);
}

// Types text over the field's text. A field that gets the focus puts its caret at the end a
// moment later (Ext.asap), which would undo the selection that fill makes first: the field is
// focused and that moment waited for before.
async function fillField(page, nm, text) {
  const input = await inputOf(page, nm);
  await input.focus();
  await page.evaluate(() => new Promise((resolve) => Ext.asap(resolve)));
  await input.fill(text);
}

// The longest URL a request may have, whatever the user typed.
const URL_LIMIT = 2000;

// Notes every request the page sends and every answer to an event request (URL, status and the
// start of the request's body).
function trackRequests(page) {
  const track = { urls: [], events: [] };
  page.on('request', (request) => track.urls.push(request.url()));
  page.on('response', (response) => {
    if (isEvent(response.url()))
      track.events.push({
        url: new URL(response.url()),
        status: response.status(),
        body: (response.request().postData() ?? '').slice(0, 100),
      });
  });
  return track;
}

function assertShortUrls(track) {
  const longest = track.urls.reduce((a, b) => (b.length > a.length ? b : a), '');
  assert.ok(longest.length <= URL_LIMIT, `a URL of ${longest.length} characters: ${longest.slice(0, 200)}...`);
}

// A text as the test form reports what the server holds: its UTF-8 bytes in hexadecimal.
function hex(text) {
  return Buffer.from(text, 'utf8').toString('hex').toUpperCase();
}

// What the server holds, shortened for a readable failure: each text's length and its bytes'
// digits with the middle of a long one left out, and a digest of them all.
function summary(held) {
  const digest = (h) => createHash('sha256').update(h).digest('hex');
  const cut = (h) => (h.length > 80 ? `${h.length}:${h.slice(0, 40)}…${h.slice(-40)}:${digest(h)}` : h);
  return { plain: cut(held.plain), memo: held.memo.map(cut) };
}

// Opens the test form and waits until it shows.
async function openForm(page, url) {
  const start = await loadStartPage(page, url, '/', '/');
  await openTestForm(page, 'TTextInputsForm');
  await shownWindow(page, 'Text inputs');
  return start;
}

// Clicks Send and waits until its answer has run (the n-th since the form opened); what the
// server then holds.
async function send(page, n) {
  await page.getByText('Send', { exact: true }).click();
  await page.waitForFunction((count) => window.__textInputsSent === count, n);
  return page.evaluate(() => window.__textInputsHeld);
}

test('the text inputs show their settings and take values through the server', async () => {
  await withPage(
    suite.browser,
    async (page) => {
      const track = trackRequests(page);
      const { scripts } = await openForm(page, suite.server.url);
      const jquery = scripts.findIndex((s) => s.endsWith('jQuery/jquery-1.11.2.min.js'));
      const mask = scripts.findIndex((s) => s.endsWith('jQuery/MaskedInput/jquery.inputmask.min.js'));
      const numeric = scripts.findIndex((s) => s.endsWith('jQuery/autoNumeric/autoNumeric-1.9.35.js'));
      assert.ok(jquery >= 0 && jquery < mask && mask < numeric, JSON.stringify(scripts));

      // Typed lower-case, held upper-case by the server, which names the window after it.
      const upper = await field(page, 'Upper');
      await (await inputOf(page, upper)).click();
      await page.keyboard.type('hello');
      await shownWindow(page, 'HELLO');

      // Above the maximum: the server's corrected value comes back.
      const number = await field(page, 'Number');
      await fillField(page, number, '12');
      await send(page, 1);
      await page.waitForFunction((n) => window[n].getValue() === 10 && window[n].inputEl.dom.value === '10', number);

      // The mask shows in the field once it has the focus (the plug-in answers an untouched
      // mask as an empty value, so the element's own text is read), and typed digits fill it.
      const masked = await field(page, 'Masked');
      await (await inputOf(page, masked)).click();
      await page.waitForFunction((n) => window[n].inputEl.dom.inputmask._valueGet() === '__-__-____', masked);
      await page.keyboard.type('1225');
      await page.waitForFunction((n) => window[n].inputEl.dom.value === '12-25-____', masked);

      // The formatted number shows its digits grouped.
      const formatted = await field(page, 'Formatted');
      await page.waitForFunction((n) => window[n].inputEl.dom.value === '1,234,567.50', formatted);

      // A line added on the server appears at the end of the memo.
      const memo = await field(page, 'Memo');
      assert.match(await page.evaluate((n) => window[n].inputEl.dom.value, memo), /^first line\r?\n?$/);
      await page.getByText('Add line', { exact: true }).click();
      await page.waitForFunction((n) => /first line\r?\n?line 1\r?\n?$/.test(window[n].inputEl.dom.value), memo);

      // The HTML memo has no toolbar.
      const html = await field(page, 'HTML');
      await page.waitForFunction((n) => window[n].getToolbar().isHidden(), html);

      // The form with its settings, taken before the CJK text below (a test machine's browser may
      // have no CJK font to draw it with).
      await keepScreenshot(page, 'textinputs-form.png');

      // 4,500 CJK characters (67.5 kB once encoded for the post) and the form encoding's own
      // characters reach the server byte for byte; the URL stays short.
      const cjk = Array.from({ length: 4500 }, (_, i) => String.fromCodePoint(0x4e00 + ((i * 37) % 0x5000))).join('');
      const awkward = 'a&b=c%d+e';
      const plain = await field(page, 'Plain');
      await fillField(page, memo, cjk);
      await fillField(page, plain, awkward);
      assert.deepEqual(summary(await send(page, 2)), summary({ plain: hex(awkward), memo: [hex(cjk)] }));

      // The session's next click is answered at once: every event went through at its first try.
      assert.deepEqual(summary(await send(page, 3)), summary({ plain: hex(awkward), memo: [hex(cjk)] }));
      const resent = track.events.filter((e) => e.url.searchParams.has('_f_') || e.status !== 200);
      assert.deepEqual(resent, [], 'every event answered 200 at its first try');
      assertShortUrls(track);

    },
    { contextOptions },
  );
});

// The server's default limit of a body that is no upload is 1 MiB.
const BODY_LIMIT = 1 << 20;

test('a text over the body limit is refused and reported once, and the session goes on at once', async () => {
  // The requests whose bodies are over the limit: every event of the form while the memo holds
  // the text (the click's, and the window's as the failure's message opens and closes).
  const tooLarge = new Set();
  await withPage(
    suite.browser,
    async (page) => {
      const track = trackRequests(page);
      page.on('request', (request) => {
        if (isEvent(request.url()) && (request.postData()?.length ?? 0) > BODY_LIMIT) tooLarge.add(request.url());
      });
      await openForm(page, suite.server.url);
      await page.evaluate(() => {
        window.__failuresShown = 0;
        Ext.Msg.on('show', () => window.__failuresShown++);
      });
      const memo = await field(page, 'Memo');
      await page.waitForFunction((n) => /^first line/.test(window[n].inputEl.dom.value), memo);
      // A waiting request takes the form's values as they are when it goes: the window's events
      // from its opening go before the memo holds the text.
      await requestsDone(page);
      await fillField(page, memo, 'x'.repeat(BODY_LIMIT + 100000));

      const refused = page.waitForResponse((r) => tooLarge.has(r.url()));
      await page.getByText('Send', { exact: true }).click();
      assert.equal((await refused).status(), 413);

      // The page shows the failure with its status; the handler never ran.
      const message = `${await page.evaluate(() => window._ajxflerr)} (413 Content Too Large)`;
      await page.getByText(message, { exact: true }).waitFor({ state: 'visible' });
      await keepScreenshot(page, 'textinputs-refused.png');
      await page.getByRole('button', { name: 'OK' }).click();
      await page.getByText(message, { exact: true }).waitFor({ state: 'hidden' });

      // With a shorter text the next click is answered at once and the server holds the text.
      await fillField(page, memo, 'short');
      assert.deepEqual(await send(page, 1), { plain: hex(''), memo: [hex('short')] });
      assert.equal(await page.evaluate(() => window.__failuresShown), 1, 'the failure is shown once');

      // Each refused number went again, at once, as a filler without the event, and was answered;
      // every other event went through at its first try.
      const refusedSeqs = track.events
        .filter((e) => tooLarge.has(e.url.href))
        .map((e) => e.url.searchParams.get('_seq_'));
      assert.ok(refusedSeqs.length >= 1);
      for (const e of track.events) {
        const seq = e.url.searchParams.get('_seq_');
        if (tooLarge.has(e.url.href)) {
          assert.equal(e.status, 413);
        } else if (refusedSeqs.includes(seq)) {
          const keys = e.url.searchParams;
          assert.deepEqual([e.status, keys.get('_f_'), keys.get('_fs_'), e.body], [200, '1', '413', '']);
        } else {
          assert.deepEqual([e.status, e.url.searchParams.get('_f_')], [200, null], e.url.href);
        }
      }
      assertShortUrls(track);
    },
    { contextOptions, ignoreRequest: (url) => tooLarge.has(url) },
  );
});

test('a window closed right after typing: the change reaches the server before the one close request', async () => {
  await withPage(
    suite.browser,
    async (page) => {
      const dialogs = collectDialogs(page);
      await openForm(page, suite.server.url);
      const win = await shownWindow(page, 'Text inputs');
      // The titles the server gives the window from now on (its OnChange names it after the text).
      await page.evaluate((nm) => {
        window.__titles = [];
        const setTitle = window[nm].setTitle;
        window[nm].setTitle = function (text) {
          window.__titles.push(String(text));
          return setTitle.apply(this, arguments);
        };
      }, win);

      // The field's change is still buffered when the close tool is clicked: its buffer is
      // lengthened, so that the click certainly comes within it.
      const upper = await field(page, 'Upper');
      await page.evaluate((nm) => (window[nm].checkChangeBuffer = 60000), upper);
      await (await inputOf(page, upper)).click();
      await page.keyboard.type('quick');
      assert.ok(await page.evaluate((nm) => !!window[nm].checkChangeTask?.id, upper), 'the change is buffered');
      await keepScreenshot(page, 'textinputs-typed.png');

      const sent = await closeByTool(page, win);
      assert.deepEqual(
        sent.map((p) => [p.get('Evt'), p.get('Obj')]),
        [
          ['change', upper],
          ['beforeclose', win],
        ],
      );
      assert.equal(sent[0].get('newValue'), 'quick');
      // The server held the text and ran OnChange before it closed the window.
      assert.deepEqual(await page.evaluate(() => window.__titles), ['QUICK']);
      assert.deepEqual(dialogs, []);
    },
    { contextOptions },
  );
});

// A text read into lines as the server reads it: CR LF, LF and CR each end a line, and a final line
// break starts no line of its own.
function linesOf(text) {
  const lines = text.split(/\r\n|\r|\n/);
  if (lines[lines.length - 1] === '') lines.pop();
  return lines;
}

test('a line the server adds to the memo stands on a line of its own, as the server holds it', async () => {
  await withPage(
    suite.browser,
    async (page) => {
      await openForm(page, suite.server.url);
      const memo = await field(page, 'Memo');
      const text = () => page.evaluate((n) => window[n].inputEl.dom.value, memo);
      const addLine = async (n) => {
        await page.getByText('Add line', { exact: true }).click();
        await page.waitForFunction(([m, l]) => window[m].inputEl.dom.value.endsWith(l), [memo, `line ${n}\n`]);
      };

      // Typed without a final line break, then two lines added: three lines, in the browser and
      // on the server.
      await fillField(page, memo, 'typed by the user');
      await addLine(1);
      await addLine(2);
      const three = ['typed by the user', 'line 1', 'line 2'];
      assert.deepEqual(linesOf(await text()), three);
      assert.deepEqual(await send(page, 1), { plain: hex(''), memo: three.map(hex) });
      await keepScreenshot(page, 'textinputs-memo-lines.png');

      // A text that ends with a line break gets no blank line before the added one.
      await fillField(page, memo, 'ends with a break\n');
      await addLine(3);
      assert.equal(await text(), 'ends with a break\nline 3\n');
      assert.deepEqual(await send(page, 2), { plain: hex(''), memo: ['ends with a break', 'line 3'].map(hex) });

      // The HTML memo: the added lines stand on lines of their own in the editor's source, which it
      // posts back, and the server holds them as the browser does (on the page HTML shows a line
      // break as a blank).
      const html = await field(page, 'HTML');
      const source = () => page.evaluate((n) => window[n].getValue(), html);
      const frame = await page.evaluate((n) => window[n].iframeEl.dom.id, html);
      await page.frameLocator(`#${frame}`).locator('body').click();
      await page.keyboard.type('typed by the user');
      for (const n of [1, 2]) {
        await page.getByText('Add HTML line', { exact: true }).click();
        await page.waitForFunction(([h, l]) => window[h].getValue().endsWith(l), [html, `line ${n}\n`]);
      }
      assert.deepEqual(linesOf(await source()), three);
      await send(page, 3);
      assert.deepEqual(await page.evaluate(() => window.__textInputsHtmlHeld), three.map(hex));
      await keepScreenshot(page, 'textinputs-html-lines.png');
    },
    { contextOptions },
  );
});

// Clicks made while the answer to the first is still on its way: the first click's request is
// held until the page has queued the other, so that each case runs the same whatever the timing.
const quickClicks = [
  { name: 'a double click on "Add line"', memo: 'Memo', first: 'Add line', then: 'dblclick', added: [1, 2] },
  { name: '"Add line" and at once "Send"', memo: 'Memo', first: 'Add line', then: 'Send', added: [3] },
  { name: 'a double click on "Add HTML line"', memo: 'HTML', first: 'Add HTML line', then: 'dblclick', added: [1, 2] },
];

// Lines typed at the end of a memo while the answer to its button's click is held, after the
// clicks above: the line the answer adds.
const typedWhileHeld = [
  { memo: 'Memo', button: 'Add line', added: 4 },
  { memo: 'HTML', button: 'Add HTML line', added: 3 },
];

test('clicks made, and lines typed, before the previous answer arrived: the server holds what the browser shows', async () => {
  await withPage(
    suite.browser,
    async (page) => {
      await openForm(page, suite.server.url);
      const names = { Memo: await field(page, 'Memo'), HTML: await field(page, 'HTML') };
      // What the server holds of each memo, line by line.
      const held = (which) =>
        page.evaluate((w) => (w === 'HTML' ? window.__textInputsHtmlHeld : window.__textInputsHeld.memo), which);
      let sent = 0;
      for (const [i, c] of quickClicks.entries()) {
        const memo = names[c.memo];
        const typed = `typed by the user, case ${i + 1}`;
        if (c.memo === 'HTML') {
          await page.frameLocator(`#${await page.evaluate((n) => window[n].iframeEl.dom.id, memo)}`).locator('body').click();
          await page.keyboard.type(typed);
        } else {
          await fillField(page, memo, typed);
        }
        const hold = await holdClickAnswer(page, await button(page, c.first));
        if (c.then === 'dblclick') {
          await page.getByText(c.first, { exact: true }).dblclick();
        } else {
          await page.getByText(c.first, { exact: true }).click();
          await page.getByText(c.then, { exact: true }).click();
        }
        await hold.held;
        // The second click waits in the queue behind the held one.
        await page.waitForFunction(() => zolRt.queue.waiting.some((e) => /(^|&)Evt=click(&|$)/.test(e.params)));
        hold.release();
        const last = `line ${c.added[c.added.length - 1]}\n`;
        await page.waitForFunction(
          ([n, l]) => window[n].getValue().endsWith(l) && !zolRt.queue.active && !zolRt.queue.waiting.length,
          [memo, last],
        );
        await hold.stop();
        const lines = [typed, ...c.added.map((n) => `line ${n}`)].map(hex);
        assert.deepEqual(linesOf(await page.evaluate((n) => window[n].getValue(), memo)).map(hex), lines, c.name);
        if (c.then === 'Send') sent++;
        await send(page, ++sent);
        assert.deepEqual(await held(c.memo), lines, c.name);
      }
      await keepScreenshot(page, 'textinputs-quick-clicks.png');

      // A line typed at the end of a memo while the answer to its button's click is on its way:
      // the click's request left with the memo's text before it, the answer adds the program's
      // line to what the browser holds, and the typed line goes with the next request.
      for (const c of typedWhileHeld) {
        const memo = names[c.memo];
        // Where the user types: the text area, or the HTML editor's page.
        const input =
          c.memo === 'HTML'
            ? page.frameLocator(`#${await page.evaluate((n) => window[n].iframeEl.dom.id, memo)}`).locator('body')
            : await inputOf(page, memo);
        await input.click();
        await page.keyboard.press('ControlOrMeta+A');
        await page.keyboard.type('first');

        const hold = await holdClickAnswer(page, await button(page, c.button));
        await page.getByText(c.button, { exact: true }).click();
        await hold.held;
        await input.click();
        await page.keyboard.press('ControlOrMeta+End');
        await page.keyboard.press('Enter');
        await page.keyboard.type('while waiting');
        if (c.memo === 'HTML') {
          // The answer appends to the editor's text area, which must hold the typed line already.
          const area = await page.evaluate((n) => window[n].textareaEl.dom.value, memo);
          assert.ok(area.endsWith('while waiting</div>'), `the text area holds what was typed: ${area}`);
        }
        hold.release();
        await page.waitForFunction(
          ([n, l]) => window[n].getValue().endsWith(l) && !zolRt.queue.active && !zolRt.queue.waiting.length,
          [memo, `line ${c.added}\n`],
        );
        await hold.stop();

        const shown = linesOf(await page.evaluate((n) => window[n].getValue(), memo));
        assert.ok(shown.some((l) => l.includes('while waiting')), `${c.memo}: the browser keeps the typed line: ${shown}`);
        await send(page, ++sent);
        assert.deepEqual(await held(c.memo), shown.map(hex), `${c.memo}: the server holds what the browser shows`);
      }
      await keepScreenshot(page, 'textinputs-typed-while-held.png');
    },
    { contextOptions },
  );
});

test('the form opened and closed forty times leaves nothing in the page, its HTML frames included', async () => {
  await withPage(
    suite.browser,
    (page) =>
      assertClosedFormLeavesNothing(page, suite.server.url, 'TTextInputsForm', 'Text inputs', ['TextInputsForm']),
    { contextOptions },
  );
});

// Notes the page's requests for files (every request but an event) from now on; settled() waits
// until none of them is under way.
function fileRequests(page) {
  const pending = new Set();
  const waiters = [];
  const done = (request) => {
    pending.delete(request);
    if (pending.size === 0) for (const wake of waiters.splice(0)) wake();
  };
  page.on('request', (request) => {
    if (!isEvent(request.url())) pending.add(request);
  });
  page.on('requestfinished', done);
  page.on('requestfailed', done);
  return {
    settled() {
      if (pending.size === 0) return Promise.resolve();
      return new Promise((resolve, reject) => {
        const timer = setTimeout(() => {
          const urls = [...pending].map((r) => r.url()).join(', ');
          reject(new Error(`files still loading after ${WAIT_LIMIT_MS} ms: ${urls}`));
        }, WAIT_LIMIT_MS);
        waiters.push(() => {
          clearTimeout(timer);
          resolve();
        });
      });
    },
  };
}

test('a page reloaded while the form is open goes without a script error', async () => {
  // The requests the page that goes sends as it goes (its session learns the browser closed it)
  // may be cut off by the new page.
  let leaving = null;
  await withPage(
    suite.browser,
    async (page) => {
      const files = fileRequests(page);
      await openForm(page, suite.server.url);
      await page.waitForFunction(() => Ext.ComponentQuery.query('htmleditor').some((e) => e.initialized));
      // The images the form's style sheets name are fetched as the form is drawn: they are all in
      // before the page goes, since one the reload cut off would be a failed request of the page.
      await files.settled();
      leaving = await page.evaluate(() => window._S_ID);
      await page.reload();
      await page.waitForFunction((old) => window._S_ID && window._S_ID !== old && !document.getElementById('loading'), leaving);
      await page.waitForFunction(() => window.__echoObj);
    },
    { contextOptions, ignoreRequest: (url) => leaving !== null && isEvent(url) && url.includes(leaving) },
  );
});
