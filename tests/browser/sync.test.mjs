// Event handlers that wait for the browser, on the test forms of the blocking-dialog suite, which
// turn synchronous operations on for their session: on the desktop page a button's handler waits
// for a Yes/No box and, once "Yes" is clicked, puts the answer into a label; another waits for a
// second form shown modally and goes on when that form's OK button closes it; on the mobile page
// a timer's handler waits for the same box. No page error, console error or failed request on
// the way. A screenshot with the box shown is kept in the build tree as
// test-artifacts/sync-dialog.png (ZOL_TEST_ARTIFACTS).
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { keepScreenshot, useBrowserSuite, withPage } from './harness.mjs';
import { loadStartPage, openTestForm } from './pages.mjs';

const suite = useBrowserSuite({ binary: process.env.BROWSER_APP_BIN });

const contextOptions = { viewport: { width: 1024, height: 768 } };

function waitResult(page, text) {
  return page.waitForFunction((t) => {
    const label = window.SyncForm && window.SyncForm.ResultLabel;
    return !!(label && label.el && label.el.dom.textContent === t);
  }, text);
}

test('a handler waits for the box and for a modal form on the desktop page', async () => {
  await withPage(
    suite.browser,
    async (page) => {
      await loadStartPage(page, suite.server.url, '/', '/');
      await openTestForm(page, 'TSyncForm');
      await page.waitForFunction(() => window.SyncForm && window.SyncForm.ResultLabel);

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

test('a handler waits for the box on the mobile page', async () => {
  await withPage(suite.browser, async (page) => {
    await loadStartPage(page, suite.server.url, '/m', '/m');
    await openTestForm(page, 'TSyncMobileForm');
    await page.getByText('Go on?', { exact: true }).waitFor({ state: 'visible' });
    assert.equal(await page.evaluate(() => window.__syncAnswer), undefined);
    await page.getByText('Yes', { exact: true }).click();
    await page.waitForFunction(() => window.__syncAnswer === 6);
  });
});
