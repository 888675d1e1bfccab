// A main menu on a desktop test form opened from the test program's desktop main form: the form
// shows the menu's toolbar with the button File; opening File shows Open, a check item and a
// separator; ticking the check item makes the server's checked state follow, which its handler
// shows in the window title; clicking Open runs the server's click handler once, which inserts an
// item into File's menu. File opens again straight after that click and shows the inserted item
// and the ticked check item; unticking it makes the server follow again; a click on File shuts its
// open menu. No page error, console error or failed request on the way.
// A screenshot of the menu opened again is kept in the build tree as test-artifacts/mainmenu.png
// (ZOL_TEST_ARTIFACTS).
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { keepScreenshot, useBrowserSuite, withPage } from './harness.mjs';
import { loadStartPage, openTestForm, requestsDone, trackEvents } from './pages.mjs';

const suite = useBrowserSuite({ binary: process.env.BROWSER_APP_BIN });

const contextOptions = { viewport: { width: 1024, height: 768 } };

// The texts of the visible entries of the open drop-down menu.
function openMenuTexts(page) {
  return page.evaluate(() => {
    const menu = Ext.ComponentQuery.query('menu').find((m) => m.isVisible());
    return menu ? menu.items.items.map((i) => (i.isXType('menuseparator') ? '-' : i.text)) : null;
  });
}

async function openFile(page) {
  // A screen mask left from an answer would take the click.
  await page.waitForFunction(() => ![...document.querySelectorAll('.x-mask')].some((m) => m.offsetParent !== null));
  await page.getByText('File', { exact: true }).click();
  await page.waitForFunction(() => Ext.ComponentQuery.query('menu').some((m) => m.isVisible()));
}

test('the menu shows its toolbar, runs its click and check handlers and opens again with inserted items', async () => {
  await withPage(
    suite.browser,
    async (page) => {
      const events = trackEvents(page);
      await loadStartPage(page, suite.server.url, '/', '/');
      await openTestForm(page, 'TMainMenuForm');
      await page.waitForFunction(() => window.MainMenuForm && window.MainMenuForm.FileItem);

      // The toolbar sits on the form's window with the button File.
      const toolbar = await page.evaluate(() => {
        const button = window.MainMenuForm.FileItem;
        const bar = button.up('toolbar');
        return { isButton: button.isXType('button'), docked: !!bar && bar.dock === 'top', text: button.getText() };
      });
      assert.deepEqual(toolbar, { isButton: true, docked: true, text: 'File' });

      await openFile(page);
      assert.deepEqual(await openMenuTexts(page), ['Open', 'Check me', '-']);

      // Ticking the check item makes the server's state follow; its handler names it in the title.
      await page.getByText('Check me', { exact: true }).click();
      await page.getByText('Checked: yes', { exact: true }).waitFor({ state: 'visible' });
      const check = events.find((p) => p.get('Evt') === 'checkchange');
      assert.ok(check && check.get('b') === 'true', events.map(String).join('\n'));

      // Open runs the server's handler once, which inserts an item into File's menu.
      await page.getByText('Open', { exact: true }).click();
      await page.waitForFunction(() => window.MainMenuForm.FileItem.menu.items.getCount() === 4);
      // Counted once every request of the click has been answered, so that a second one counts.
      await requestsDone(page);
      assert.equal(events.filter((p) => p.get('Evt') === 'click').length, 1, events.map(String).join('\n'));

      // File opens again at once and shows the inserted item; the check item is still ticked.
      await openFile(page);
      assert.deepEqual(await openMenuTexts(page), ['Open', 'Check me', '-', 'Added 1']);
      await page.getByText('Added 1', { exact: true }).waitFor({ state: 'visible' });
      assert.equal(await page.evaluate(() => window.MainMenuForm.CheckMeItem.checked), true);
      await keepScreenshot(page, 'mainmenu.png');

      // Unticking it makes the server's state follow again.
      await page.getByText('Check me', { exact: true }).click();
      await page.getByText('Checked: no', { exact: true }).waitFor({ state: 'visible' });
      await requestsDone(page);
      const checks = events.filter((p) => p.get('Evt') === 'checkchange').map((p) => p.get('b'));
      assert.deepEqual(checks, ['true', 'false']);

      // A click on File while its menu is open shuts it: the press hides it and its click does not
      // show it again (both run before the click returns).
      await page.getByText('File', { exact: true }).click();
      assert.equal(await page.evaluate(() => window.MainMenuForm.FileItem.menu.isVisible()), false);
    },
    { contextOptions },
  );
});
