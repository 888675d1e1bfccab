// The desktop main form of the test program in a desktop browser: it shows as a window with its
// title; its button opens a Yes/No dialog whose Yes runs the server's callback, which renames the
// window; a prompt's text reaches the server; a click on the form reaches its OnClick, a resize of
// the window its OnResize and the close tool its OnClose; a typed character reaches its
// OnKeyPress whole; its buttons take their places in the form's tab order. In page display mode the form fills the page. No page error,
// console error or failed request on the way. Screenshots of the window with its dialog and of
// the page mode are kept in the build tree's test-artifacts/ (ZOL_TEST_ARTIFACTS).
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { keepScreenshot as screenshot, startPellum, stopPellum, useBrowserSuite, withPage } from './harness.mjs';
import { loadStartPage, requestsDone, shownWindow } from './pages.mjs';

const suite = useBrowserSuite({ binary: process.env.BROWSER_APP_BIN });

const contextOptions = { viewport: { width: 1024, height: 768 } };

// Waits until the server's answers appended line to window.__formLog.
function logged(page, line) {
  return page.waitForFunction((l) => Array.isArray(window.__formLog) && window.__formLog.includes(l), line);
}

test('the desktop form is a window whose dialog, prompt, resize, close tool and keys reach the server', async () => {
  await withPage(
    suite.browser,
    async (page) => {
      await loadStartPage(page, suite.server.url, '/', '/');
      const win = await shownWindow(page, 'Echo desktop');
      // The form still makes the echo object of the other suites.
      await page.waitForFunction(() => window.__echoObj && Array.isArray(window.__echo));
      // A window of the form's size, inside the page.
      const box = await page.evaluate((nm) => {
        const r = window[nm].getEl().dom.getBoundingClientRect();
        return { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
      }, win);
      assert.ok(box.left >= 0 && box.top >= 0 && box.right <= 1024 && box.bottom <= 768, JSON.stringify(box));

      // The buttons are in the form's tab order, in their order.
      const tabs = await page.evaluate((nm) => {
        const panel = window[nm].items.first();
        const list = [];
        panel.tabItems.eachKey((key, cmp) => list.push([Number(key), cmp.getText ? cmp.getText() : '']));
        return list.sort((a, b) => a[0] - b[0]).map((i) => i[1]);
      }, win);
      assert.deepEqual(tabs, ['Ask', 'Prompt']);

      // Yes/No dialog; Yes runs the callback, whose new caption the window shows.
      await page.getByText('Ask', { exact: true }).click();
      const box1 = page.locator('.x-message-box');
      await box1.getByText('Proceed?', { exact: true }).waitFor({ state: 'visible' });
      await box1.getByText('No', { exact: true }).waitFor({ state: 'visible' });
      await screenshot(page, 'desktopform-window-dialog.png');
      await box1.getByText('Yes', { exact: true }).click();
      await logged(page, 'answer 6');
      await shownWindow(page, 'Answered yes');

      // A prompt's text reaches the server as typed.
      await page.getByText('Prompt', { exact: true }).click();
      await box1.getByText('Your name?', { exact: true }).waitFor({ state: 'visible' });
      const field = box1.locator('input[type=text]');
      await field.fill('Zoë & Ann');
      await box1.getByText('OK', { exact: true }).click();
      await logged(page, 'prompt 1 Zoë & Ann');
      await shownWindow(page, 'Hello Zoë & Ann');

      // A click on the form itself (not on a button) reaches OnClick; a button's click does not.
      const clicks = () => page.evaluate(() => window.__formLog.filter((l) => l === 'click').length);
      const panelBox = await page.evaluate((nm) => {
        const r = window[nm].items.first().body.dom.getBoundingClientRect();
        return { x: r.right - 20, y: r.bottom - 20 };
      }, win);
      await page.mouse.click(panelBox.x, panelBox.y);
      await logged(page, 'click');
      // Counted once every request of the click has been answered, so that a second one counts.
      await requestsDone(page);
      assert.equal(await clicks(), 1);

      // A resize of the window reaches OnResize with the new size.
      await page.evaluate((nm) => window[nm].setSize(500, 350), win);
      await logged(page, 'resize 500x350');

      // A typed character reaches OnKeyPress (the form previews its keys), a character beyond
      // the keyboard's whole: the browser types it only as input, so its key press is sent here.
      await page.locator('.x-btn', { hasText: 'Ask' }).focus();
      await page.keyboard.type('q');
      await logged(page, 'keypress q');
      await page.evaluate(() =>
        document.activeElement.dispatchEvent(new KeyboardEvent('keypress', { key: 'é', bubbles: true })),
      );
      await logged(page, 'keypress é');

      // The close tool asks the server, whose OnClose keeps the window.
      await page.locator(`#${await page.evaluate((nm) => window[nm].id, win)} .x-tool-close`).click();
      await logged(page, 'close');
      assert.equal(await page.evaluate((nm) => window[nm].isVisible(), win), true);
    },
    { contextOptions },
  );
});

test('in page display mode the main form fills the page', async () => {
  const server = await startPellum({ binary: process.env.BROWSER_APP_BIN, args: ['/pagemode=1'] });
  const errors = [];
  try {
    await withPage(
      suite.browser,
      async (page) => {
        await loadStartPage(page, server.url, '/', '/');
        await page.getByText('Ask', { exact: true }).waitFor({ state: 'visible' });
        // No window: the form panel sits in the page and takes the page's size.
        const shape = await page.waitForFunction(() => {
          const panel = window.zolVars && window.zolVars._mFrm_;
          if (!panel || !panel.rendered) return null;
          const r = panel.getEl().dom.getBoundingClientRect();
          const windows = Ext.ComponentQuery.query('window').filter((w) => w.isVisible()).length;
          return r.width === 1024 && r.height === 768 ? { left: r.left, top: r.top, windows } : null;
        });
        const { left, top, windows } = await shape.jsonValue();
        assert.deepEqual([left, top, windows], [0, 0, 0]);
        await screenshot(page, 'desktopform-page-mode.png');
      },
      { contextOptions },
    );
  } catch (error) {
    errors.push(error);
  } finally {
    await stopPellum(server, errors);
  }
  if (errors.length > 0) throw errors[0];
});
