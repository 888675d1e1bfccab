// The text inputs on a desktop test form in a desktop browser: lower-case text typed into the
// upper-case edit comes back upper-cased from the server (its OnChange names the window after
// it); a number above the number edit's maximum comes back as the maximum; the masked edit shows
// its mask; the formatted number edit shows grouped digits; a button's Lines.Add appears at the
// end of the memo; the HTML memo shows no toolbar. jQuery and both plug-ins are on the page. No
// page error, console error or failed request on the way. A screenshot of the form is kept in
// the build tree's test-artifacts/ (ZOL_TEST_ARTIFACTS).
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';

import { useBrowserSuite, withPage } from './harness.mjs';
import { loadStartPage } from './pages.mjs';

const suite = useBrowserSuite({ binary: process.env.BROWSER_APP_BIN });

const contextOptions = { viewport: { width: 1024, height: 768 } };

function artifactsFolder() {
  const folder = process.env.ZOL_TEST_ARTIFACTS;
  if (!folder) throw new Error('ZOL_TEST_ARTIFACTS names no folder for the screenshots (CTest sets it)');
  fs.mkdirSync(folder, { recursive: true });
  return folder;
}

// Waits until a shown window has the title; its browser name.
async function shownWindow(page, title) {
  const handle = await page.waitForFunction(
    (t) => {
      const w = Ext.ComponentQuery.query('window').find((c) => !c.isDestroyed && c.isVisible() && c.getTitle() === t);
      return w ? w.nm : null;
    },
    title,
  );
  return handle.jsonValue();
}

// The browser name of the rendered field with the label.
async function field(page, label) {
  const handle = await page.waitForFunction((l) => {
    const f = Ext.ComponentQuery.query('*').find((c) => c.fieldLabel === l && c.rendered && !c.isDestroyed);
    return f ? f.nm : null;
  }, label);
  return handle.jsonValue();
}

async function inputOf(page, nm) {
  const id = await page.evaluate((n) => window[n].inputEl.dom.id, nm);
  return page.locator(`#${id}`);
}

test('the text inputs show their settings and take values through the server', async () => {
  await withPage(
    suite.browser,
    async (page) => {
      const { scripts } = await loadStartPage(page, suite.server.url, '/', '/');
      const jquery = scripts.findIndex((s) => s.endsWith('jQuery/jquery-1.11.2.min.js'));
      const mask = scripts.findIndex((s) => s.endsWith('jQuery/MaskedInput/jquery.inputmask.min.js'));
      const numeric = scripts.findIndex((s) => s.endsWith('jQuery/autoNumeric/autoNumeric-1.9.35.js'));
      assert.ok(jquery >= 0 && jquery < mask && mask < numeric, JSON.stringify(scripts));
      await page.waitForFunction(() => window.__echoObj && Array.isArray(window.__echo));
      await page.evaluate(() => window.ajaxRequest(window.__echoObj, 'open', { form: 'TTextInputsForm' }));
      await shownWindow(page, 'Text inputs');

      // Typed lower-case, held upper-case by the server, which names the window after it.
      const upper = await field(page, 'Upper');
      await (await inputOf(page, upper)).click();
      await page.keyboard.type('hello');
      await shownWindow(page, 'HELLO');

      // Above the maximum: the server's corrected value comes back.
      const number = await field(page, 'Number');
      await (await inputOf(page, number)).fill('12');
      await page.getByText('Send', { exact: true }).click();
      await page.waitForFunction(() => window.__textInputsSent === 1);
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

      const file = path.join(artifactsFolder(), 'textinputs-form.png');
      await page.screenshot({ path: file });
      console.log(`screenshot: ${file}`);
    },
    { contextOptions },
  );
});
