// Panels, a group box and a page control on a desktop test form opened from the test program's
// desktop main form: clicking a tab switches the page and the server's OnChange sees the new index;
// the guarded tab opens only on the second try (its first activation is refused by the server);
// closing the closable tab removes the sheet on the server; collapsing the captioned panel runs its
// OnCollapse and a click on it its OnClick; the group box shows its title. No page error, console
// error or failed request on the way. Screenshots of the panels with the group box and of the page
// control are kept in the build tree's test-artifacts/ (ZOL_TEST_ARTIFACTS). The form opened and
// closed forty times in one page leaves nothing there.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { keepScreenshot, useBrowserSuite, withPage } from './harness.mjs';
import { assertClosedFormLeavesNothing, loadStartPage, requestsDone, trackEvents } from './pages.mjs';

const suite = useBrowserSuite({ binary: process.env.BROWSER_APP_BIN });

const contextOptions = { viewport: { width: 1024, height: 768 } };

// What the form's handlers reported reaches the value.
function waitReport(page, name, value) {
  return page.waitForFunction(([n, v]) => window.__panels && window.__panels[n] === v, [name, value]);
}

function activeTitle(page) {
  return page.evaluate(() => window.PanelsForm.Pages.items.getAt(0).getActiveTab().title);
}

function waitActiveTitle(page, title) {
  return page.waitForFunction(
    (t) => window.PanelsForm.Pages.items.getAt(0).getActiveTab()?.title === t,
    title,
  );
}

function tab(page, title) {
  return page.locator('.x-tab').filter({ hasText: title });
}

test('tabs switch, are guarded and closed; panels collapse and click; the group box is titled', async () => {
  await withPage(
    suite.browser,
    async (page) => {
      const events = trackEvents(page);
      await loadStartPage(page, suite.server.url, '/', '/');
      await page.waitForFunction(() => window.__echoObj);
      await page.evaluate(() => window.ajaxRequest(window.__echoObj, 'open', { form: 'TPanelsForm' }));
      await page.waitForFunction(
        () => window.PanelsForm && window.PanelsForm.Pages && window.PanelsForm.Pages.rendered,
      );
      await page.getByText('On one', { exact: true }).waitFor({ state: 'visible' });

      // The group box shows its title without the accelerator mark; the panel its title and body.
      await page.getByText('Group title', { exact: true }).waitFor({ state: 'visible' });
      await page.getByText('Panel title', { exact: true }).waitFor({ state: 'visible' });
      await page.getByText('Captioned body', { exact: true }).waitFor({ state: 'visible' });
      await keepScreenshot(page, 'panels.png');

      // A click on the panel runs its OnClick.
      await page.getByText('Captioned body', { exact: true }).click();
      await waitReport(page, 'clicks', 1);

      // Clicking a tab switches the page; OnChange sees the new index.
      await tab(page, 'Closable sheet').click();
      await waitReport(page, 'changed', 2);
      await waitActiveTitle(page, 'Closable sheet');
      await page.getByText('On one', { exact: true }).waitFor({ state: 'hidden' });
      await keepScreenshot(page, 'pagecontrol.png');

      // The guarded tab: the server refuses the first activation, allows the second.
      await tab(page, 'Guarded sheet').click();
      await waitReport(page, 'guardAsks', 1);
      // The refused answer is in and the page sends nothing more: the tab stays where it was.
      await requestsDone(page);
      assert.equal(await activeTitle(page), 'Closable sheet');
      // Counted once the first try's requests are all in, so that only the second try's add to it.
      const before = events.length;
      await tab(page, 'Guarded sheet').click();
      await waitReport(page, 'guardAsks', 2);
      await waitActiveTitle(page, 'Guarded sheet');
      assert.ok(events.length > before);
      // The server's own activation is not reported back as a change: read once every request of
      // the activation has been answered.
      await requestsDone(page);
      assert.equal(await page.evaluate(() => window.__panels.changed), 2);

      // Closing the closable tab removes the sheet on the server.
      await tab(page, 'Closable sheet').locator('.x-tab-close-btn').click();
      await tab(page, 'Closable sheet').waitFor({ state: 'detached' });
      await page.getByText('Count', { exact: true }).click();
      await waitReport(page, 'pages', 2);

      // Collapsing the panel runs its OnCollapse.
      const header = await page.evaluate(() => window.PanelsForm.CapPanel.header.id);
      await page.locator(`#${header} .x-tool`).first().click();
      await waitReport(page, 'collapses', 1);
      await page.waitForFunction(() => window.PanelsForm.CapPanel.collapsed);
    },
    { contextOptions },
  );
});

test('the form opened and closed forty times leaves nothing in the page', async () => {
  await withPage(
    suite.browser,
    (page) => assertClosedFormLeavesNothing(page, suite.server.url, 'TPanelsForm', 'Panels', ['PanelsForm']),
    { contextOptions },
  );
});
