// Mobile forms in the browser, on the test program's mobile page ("/m"): its full-screen main form
// and a floating form opened from it show their title and their close icon (power_on.png for the
// main form, close-form.png for the floating one; the icon loads) without a script error; tapping
// the floating form's close button removes its window with the server's "_dform_", and the form
// opened and closed over and over leaves nothing in the page; tapping the main form's close button
// ends the session.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { useBrowserSuite, withPage } from './harness.mjs';
import { assertHoldsSteady, eventOf, loadStartPage, requestsDone } from './pages.mjs';

const suite = useBrowserSuite({ binary: process.env.BROWSER_APP_BIN });

const MAIN_TITLE = 'Echo main';
const FLOATING_TITLE = 'Echo floating';

// The answer to the request for the close icon name; to be called before the page asks for it.
function iconAnswer(page, name) {
  const icon = new RegExp(`/zolm[^/]*/images/${name.replace('.', '\\.')}$`);
  return page.waitForResponse((response) => icon.test(new URL(response.url()).pathname));
}

// The mobile form windows on the page (the live containers below the viewport that hold a form
// title bar): the text of the title bar, whether the window floats, its close button's icon and
// whether that icon is drawn with it, whether the title bar is shown, and the window's element id.
function windows(page) {
  return page.evaluate(() =>
    Ext.ComponentQuery.query('toolbar[cls~=x-zol-window-header]')
      .filter((bar) => !bar.destroyed)
      .map((bar) => {
        const button = bar.down('button');
        const iconEl = button && button.element.dom.querySelector('.x-button-icon');
        let win = bar;
        while (win.getParent && win.getParent() && win.getParent() !== Ext.Viewport) win = win.getParent();
        return {
          titleText: bar.element.dom.textContent.trim(),
          floating: !!win.element.dom.className.match(/\bx-zol-window\b/),
          icon: button ? button.getIcon() : null,
          iconDrawn:
            !!iconEl &&
            iconEl.offsetWidth > 0 &&
            getComputedStyle(iconEl).backgroundImage.includes(new URL(button.getIcon(), location.href).href),
          shown: document.body.contains(bar.element.dom) && bar.element.dom.offsetHeight > 0,
          id: win.getId(),
        };
      }),
  );
}

// Waits until the window titled title is shown, and returns it.
async function shownWindow(page, title) {
  await page.waitForFunction(
    (t) =>
      Ext.ComponentQuery.query('toolbar[cls~=x-zol-window-header]').some(
        (bar) => !bar.destroyed && bar.element.dom.textContent.trim() === t && bar.element.dom.offsetHeight > 0,
      ),
    title,
  );
  return (await windows(page)).find((w) => w.titleText === title);
}

// Opens the mobile page, waits for the answer to the viewport's first report and for the main
// window, and returns the main window and the answer to its icon's request.
async function openMobilePage(page) {
  const icon = iconAnswer(page, 'power_on.png');
  const firstReport = page.waitForResponse((response) => eventOf(response.request()) === 'vpsize');
  await loadStartPage(page, suite.server.url, '/m', '/m');
  await firstReport;
  await page.waitForFunction(() => window.__echoObj);
  return { main: await shownWindow(page, MAIN_TITLE), icon: await icon };
}

// Taps the close button of the window whose element has id and returns the text of the answer.
async function tapClose(page, id) {
  const answer = page.waitForResponse((response) => eventOf(response.request()) === 'tap');
  await page.locator(`#${id} .x-zol-window-header .x-button`).first().click();
  return (await answer).text();
}

function elementGone(page, id) {
  return page.waitForFunction((i) => !document.getElementById(i), id);
}

test('the full-screen main form shows its title and its power icon', async () => {
  await withPage(suite.browser, async (page) => {
    const { main, icon } = await openMobilePage(page);
    assert.equal(main.floating, false);
    assert.ok(main.shown && main.iconDrawn, JSON.stringify(main));
    assert.match(main.icon, /\/zolm[^/]*\/images\/power_on\.png$/);
    assert.equal(icon.status(), 200);
  });
});

test('a floating form opened from the main form shows its title and its close icon; tapping close removes it', async () => {
  await withPage(suite.browser, async (page) => {
    await openMobilePage(page);
    const icon = iconAnswer(page, 'close-form.png');
    await page.evaluate(() => window.ajaxRequest(window.__echoObj, 'float'));
    const floating = await shownWindow(page, FLOATING_TITLE);
    assert.equal(floating.floating, true);
    assert.ok(floating.shown && floating.iconDrawn, JSON.stringify(floating));
    assert.match(floating.icon, /\/zolm[^/]*\/images\/close-form\.png$/);
    assert.equal((await icon).status(), 200);

    // The answer removes this window (its element id is its browser name + "_id").
    const answer = await tapClose(page, floating.id);
    assert.ok(answer.includes(`_dform_(${floating.id.replace(/_id$/, '')})`), answer);
    await elementGone(page, floating.id);
    const left = await windows(page);
    assert.deepEqual(
      left.map((w) => w.titleText),
      [MAIN_TITLE],
      'only the main window is left',
    );
    // The session goes on: the echo object still answers.
    await page.evaluate(() => window.ajaxRequest(window.__echoObj, 'echo', { n: 'after' }));
    await page.waitForFunction(() => window.__echo.includes('after'));
  });
});

test('a floating form opened and closed again and again leaves nothing in the page', async () => {
  await withPage(suite.browser, async (page) => {
    await openMobilePage(page);
    await assertHoldsSteady(
      page,
      async () => {
        await page.evaluate(() => window.ajaxRequest(window.__echoObj, 'float'));
        const { id } = await shownWindow(page, FLOATING_TITLE);
        await tapClose(page, id);
        await elementGone(page, id);
        await requestsDone(page);
      },
      { warmup: 2, rounds: 10 },
    );
    assert.equal(await page.evaluate(() => typeof window.EchoFloatingForm), 'undefined');
  });
});

// The main form is the session's master form: closing it ends the session in the same request,
// so the tap is answered with the termination page, which replaces the document.
test('tapping the main form\'s close button ends the session: the termination page replaces its window', async () => {
  await withPage(suite.browser, async (page) => {
    const { main } = await openMobilePage(page);
    const answer = await tapClose(page, main.id);
    assert.match(answer, /^_clat_\(\);/);
    await page.waitForFunction(() => document.body && document.body.textContent.includes('Web session terminated.'));
    assert.equal(await page.evaluate((id) => document.getElementById(id), main.id), null);
    assert.equal(await page.getByRole('link', { name: 'Restart application' }).getAttribute('href'), `${suite.server.url}/m`);
  });
});

// The floating form's resource gives it a client area of 300 x 200: its window is that plus a
// border on each side and, in height, the title band twice, since reading a mobile form's resource
// counts the band once more than the form's own client height does (stored forms keep that size).
test('the floating form\'s window is its client size plus two title bands and borders', async () => {
  await withPage(suite.browser, async (page) => {
    await openMobilePage(page);
    await page.evaluate(() => window.ajaxRequest(window.__echoObj, 'float'));
    const { id } = await shownWindow(page, FLOATING_TITLE);
    const size = await page.evaluate((i) => {
      const win = Ext.getCmp(i);
      const rect = (el) => el.dom.getBoundingClientRect();
      const bar = win.down('toolbar');
      return {
        width: rect(win.element).width,
        height: rect(win.element).height,
        border: rect(win.innerElement).left - rect(win.element).left,
        band: rect(bar.element).height,
      };
    }, id);
    assert.deepEqual(
      { width: size.width, height: size.height },
      { width: 300 + 2 * size.border, height: 200 + 2 * size.band + 2 * size.border },
      JSON.stringify(size),
    );
  });
});
