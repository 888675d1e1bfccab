// A desktop test form holding one designed frame twice, in a desktop browser: both copies of
// the frame show in their places, each with its own button; a click on a copy's button runs
// that copy's handler on the server, whose new caption shows on that button only. No page error,
// console error or failed request on the way. The form closed takes its frames' controls with it:
// opened and closed over and over it leaves nothing in the page. A screenshot of the form is kept in the build
// tree's test-artifacts/ (ZOL_TEST_ARTIFACTS).
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { keepScreenshot, useBrowserSuite, withPage } from './harness.mjs';
import { assertClosedFormLeavesNothing, loadStartPage, openTestForm } from './pages.mjs';

const suite = useBrowserSuite({ binary: process.env.BROWSER_APP_BIN });

const contextOptions = { viewport: { width: 1024, height: 768 } };

// The page box of a frame copy's panel and of its button, once both show.
function placed(page, frame) {
  return page
    .waitForFunction((f) => {
      const scope = window[f];
      const button = scope && scope.FrameButton;
      const panel = button && button.ownerCt;
      if (!button || !panel || !button.rendered || !button.isVisible()) return null;
      const box = (c) => {
        const r = c.getEl().dom.getBoundingClientRect();
        return { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
      };
      return { panel: box(panel), button: box(button), text: button.getText(), id: button.id };
    }, frame)
    .then((h) => h.jsonValue());
}

function caption(page, frame, text) {
  return page.waitForFunction(
    ([f, t]) => window[f] && window[f].FrameButton && window[f].FrameButton.getText() === t,
    [frame, text],
  );
}

test('each copy of a frame shows in its place and its button runs that copy handler', async () => {
  await withPage(
    suite.browser,
    async (page) => {
      await loadStartPage(page, suite.server.url, '/', '/');
      await openTestForm(page, 'TFramesForm');
      await page.waitForFunction(() =>
        Ext.ComponentQuery.query('window').some((w) => !w.isDestroyed && w.isVisible() && w.getTitle() === 'Frames'),
      );

      const top = await placed(page, 'TopFrame');
      const bottom = await placed(page, 'BottomFrame');
      // Each button sits inside its own copy's panel; the copies lie one below the other, as designed.
      for (const copy of [top, bottom]) {
        assert.ok(copy.button.left >= copy.panel.left && copy.button.right <= copy.panel.right, JSON.stringify(copy));
        assert.ok(copy.button.top >= copy.panel.top && copy.button.bottom <= copy.panel.bottom, JSON.stringify(copy));
        assert.equal(copy.text, 'Not clicked');
      }
      assert.equal(Math.round(bottom.panel.top - top.panel.top), 120);
      assert.equal(Math.round(bottom.panel.left - top.panel.left), 0);
      assert.notEqual(top.id, bottom.id);

      await page.locator(`#${bottom.id}`).click();
      await caption(page, 'BottomFrame', 'Clicked in BottomFrame');
      assert.equal(await page.evaluate(() => window.TopFrame.FrameButton.getText()), 'Not clicked');

      await page.locator(`#${top.id}`).click();
      await caption(page, 'TopFrame', 'Clicked in TopFrame');
      assert.equal(await page.evaluate(() => window.BottomFrame.FrameButton.getText()), 'Clicked in BottomFrame');

      await keepScreenshot(page, 'frames-two-copies.png');
    },
    { contextOptions },
  );
});

test('the form closed takes its frames along: opened and closed over and over it leaves nothing in the page', async () => {
  const scopes = ['FramesForm', 'TopFrame', 'BottomFrame'];
  await withPage(
    suite.browser,
    (page) =>
      assertClosedFormLeavesNothing(page, suite.server.url, 'TFramesForm', 'Frames', scopes, { warmup: 2, rounds: 10 }),
    { contextOptions },
  );
});
