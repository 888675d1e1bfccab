// Event handlers that wait for the browser, on the test forms of the blocking-dialog suite, which
// turn synchronous operations on for their session: on the desktop page a button's handler waits
// for a Yes/No box and, once "Yes" is clicked, puts the answer into a label; another waits for a
// second form shown modally and goes on when that form's OK button closes it; on the mobile page
// a timer's handler waits for the same box. Two forms whose timers wait at once, on either page:
// the page shows their questions one after another, each answer reaches the wait of the form
// that asked it, and both forms close afterwards. No page error, console error or failed request
// on the way; the mobile page's box shows its icon and asks the server for nothing. A modal form
// that the program closes, over and over, leaves nothing in the page. Screenshots with the box
// shown are kept in the build tree as test-artifacts/sync-dialog.png, sync-mobile-dialog.png and
// sync-<page>-second.png (ZOL_TEST_ARTIFACTS).
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { keepScreenshot, useBrowserSuite, withPage } from './harness.mjs';
import { assertHoldsSteady, eventParams, isEvent, loadStartPage, openTestForm, requestsDone } from './pages.mjs';

const suite = useBrowserSuite({ binary: process.env.BROWSER_APP_BIN });

const contextOptions = { viewport: { width: 1024, height: 768 } };

function waitResult(page, text) {
  return page.waitForFunction((t) => {
    const label = window.SyncForm && window.SyncForm.ResultLabel;
    return !!(label && label.el && label.el.dom.textContent === t);
  }, text);
}

// Opens the desktop page and the desktop test form.
async function openSyncForm(page) {
  await loadStartPage(page, suite.server.url, '/', '/');
  await openTestForm(page, 'TSyncForm');
  await page.waitForFunction(() => window.SyncForm && window.SyncForm.ResultLabel);
}

test('a handler waits for the box and for a modal form on the desktop page', async () => {
  await withPage(
    suite.browser,
    async (page) => {
      await openSyncForm(page);

      await page.getByText('Ask and wait', { exact: true }).click();
      const box = page.locator('.x-message-box');
      await box.getByText('Go on?', { exact: true }).waitFor({ state: 'visible' });
      await box.getByText('No', { exact: true }).waitFor({ state: 'visible' });
      // The handler still waits: nothing reached the label yet.
      assert.equal(await page.evaluate(() => window.SyncForm.ResultLabel.el.dom.textContent), 'none');
      await keepScreenshot(page, 'sync-dialog.png');
      await box.getByText('Yes', { exact: true }).click();
      await waitResult(page, 'yes 6');

      await page.getByText('Modal and wait', { exact: true }).click();
      const ok = page.getByText('Close with OK', { exact: true });
      await ok.waitFor({ state: 'visible' });
      assert.equal(await page.evaluate(() => window.SyncForm.ResultLabel.el.dom.textContent), 'yes 6');
      await ok.click();
      await waitResult(page, 'modal 1');
      await ok.waitFor({ state: 'hidden' });
    },
    { contextOptions },
  );
});

test('a modal form the program closes, again and again, leaves nothing in the page', async () => {
  await withPage(
    suite.browser,
    async (page) => {
      await openSyncForm(page);
      const ok = page.getByText('Close with OK', { exact: true });
      await assertHoldsSteady(
        page,
        async () => {
          await page.getByText('Modal and wait', { exact: true }).click();
          await ok.click();
          await ok.waitFor({ state: 'detached' });
          await waitResult(page, 'modal 1');
          await requestsDone(page);
        },
        { warmup: 2, rounds: 10 },
      );
      assert.equal(await page.evaluate(() => typeof window.SyncModalForm), 'undefined');
    },
    { contextOptions },
  );
});

test('a handler waits for the box on the mobile page', async () => {
  await withPage(suite.browser, async (page) => {
    const paths = [];
    page.on('request', (request) => paths.push(new URL(request.url()).pathname));
    await loadStartPage(page, suite.server.url, '/m', '/m');
    await openTestForm(page, 'TSyncMobileForm');
    await page.getByText('Go on?', { exact: true }).waitFor({ state: 'visible' });
    assert.equal(await page.evaluate(() => window.__syncAnswer), undefined);
    // The box shows the icon of a confirmation, drawn by the page's own style sheets.
    const icon = page.locator('.x-msgbox .x-icon.x-msgbox-question');
    await icon.waitFor({ state: 'visible' });
    const drawn = await icon.evaluate((el) => {
      const r = el.getBoundingClientRect();
      return { width: r.width, height: r.height, glyph: getComputedStyle(el, '::before').content };
    });
    assert.ok(drawn.width > 0 && drawn.height > 0 && !['none', 'normal', ''].includes(drawn.glyph), JSON.stringify(drawn));
    await keepScreenshot(page, 'sync-mobile-dialog.png');
    await page.getByText('Yes', { exact: true }).click();
    await page.waitForFunction(() => window.__syncAnswer === 6);
    assert.deepEqual(
      paths.filter((p) => /(^|\/)x-msgbox/.test(p)),
      [],
      'the box asks the server for nothing',
    );
  });
});

// Two forms of one class whose timers each wait for the box "Go on?" at once: desktop windows on
// "/" (closed by their close tool), mobile floating windows on "/m" (closed by their title bar's
// close button).
const twoWaits = [
  {
    page: 'desktop',
    path: '/',
    formClass: 'TSyncTimerForm',
    box: '.x-message-box',
    names: ['SyncTimerForm', 'SyncTimerForm_1'],
    closer: (id) => `#${id} .x-tool-close`,
  },
  {
    page: 'mobile',
    path: '/m',
    formClass: 'TSyncMobileForm',
    box: '.x-msgbox',
    names: ['SyncMobileForm', 'SyncMobileForm_1'],
    closer: (id) => `#${id} .x-zol-window-header .x-button`,
  },
];

// The element id of the window of the form named name (its scope's "window").
function formWindowId(page, name) {
  return page.evaluate((n) => window[n].window.getId(), name);
}

// The name of the form whose browser object named obj posted a request.
function formOf(page, obj) {
  return page.evaluate((o) => window[o] && window[o]._zolScope && window[o]._zolScope._zolName, obj);
}

for (const c of twoWaits) {
  const title = `two forms that wait at once on the ${c.page} page: each question shows, each answer reaches its own wait, both forms close`;
  test(title, async () => {
    await withPage(
      suite.browser,
      async (page) => {
        // Both questions have reached the page once two answers asked "Go on?".
        let asked = 0;
        const bothAsked = page.waitForResponse(
          async (r) => isEvent(r.url()) && (await r.text()).includes('Go on?') && ++asked === 2,
        );
        const answerPosted = () =>
          page
            .waitForRequest((r) => isEvent(r.url()) && eventParams(r).get('Evt') === 'callback')
            .then((r) => eventParams(r));
        await loadStartPage(page, suite.server.url, c.path, c.path);
        await openTestForm(page, c.formClass);
        await openTestForm(page, c.formClass);
        await bothAsked;

        const box = page.locator(c.box);
        const question = box.getByText('Go on?', { exact: true });
        await question.waitFor({ state: 'visible' });
        let posted = answerPosted();
        await box.getByText('Yes', { exact: true }).click();
        const first = await posted;
        // The other question shows once the first is answered.
        await question.waitFor({ state: 'visible' });
        await keepScreenshot(page, `sync-${c.page}-second.png`);
        posted = answerPosted();
        await box.getByText('No', { exact: true }).click();
        const second = await posted;

        const firstForm = await formOf(page, first.get('Obj'));
        const secondForm = await formOf(page, second.get('Obj'));
        assert.deepEqual([firstForm, secondForm].sort(), c.names);
        assert.deepEqual([first.get('ButtonID'), second.get('ButtonID')], ['yes', 'no']);
        // Each wait ended with its own form's answer.
        await page.waitForFunction(() => (window.__syncAnswers || []).length === 2);
        const answers = await page.evaluate(() => window.__syncAnswers);
        assert.deepEqual(answers.sort(), [`${firstForm} 6`, `${secondForm} 7`].sort());
        await question.waitFor({ state: 'hidden' });

        // Both forms close: the server ends each window. The later window lies over the earlier
        // one, so it goes first.
        for (const name of [...c.names].reverse()) {
          const id = await formWindowId(page, name);
          await page.locator(c.closer(id)).first().click();
          await page.waitForFunction((i) => !document.getElementById(i), id);
        }
        // The session goes on.
        await page.evaluate(() => window.ajaxRequest(window.__echoObj, 'echo', { n: 'after' }));
        await page.waitForFunction(() => window.__echo.includes('after'));
      },
      { contextOptions },
    );
  });
}
