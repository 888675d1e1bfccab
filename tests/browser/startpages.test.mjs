// Pellum's road in chromium: "/" ends on the mobile page, which starts without an error in each
// language (a language other than English loads its locale script), carries the session of the
// page's "session_id" header, and shows the server's alert for an event to an unknown object.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { useBrowserSuite, withPage } from './harness.mjs';
import { loadStartPage, postUnknownEvent, unknownObjectAlert } from './pages.mjs';

const suite = useBrowserSuite();

const languages = [
  { language: 'en', locale: null },
  { language: 'de', locale: '/locale/locale-de.js', monthName: 'Januar' },
];

for (const { language, locale, monthName } of languages) {
  test(`GET / with Accept-Language ${language} ends on the started mobile page of the page's session`, async () => {
    await withPage(
      suite.browser,
      async (page) => {
        const loaded = [];
        page.on('response', (response) => {
          if (response.request().resourceType() === 'script') loaded.push(new URL(response.url()).pathname);
        });
        const start = await loadStartPage(page, suite.server.url, '/', '/m');
        assert.equal(start.sessionKey, `_S_ID=${start.sessionHeader}`);
        assert.match(start.sessionHeader, /^\w{8,}$/);
        assert.equal(await page.evaluate(() => document.documentElement.lang), language);

        const localeScripts = start.scripts.filter((src) => src.includes('/locale/'));
        if (locale) {
          assert.equal(localeScripts.length, 1, `one locale script: ${localeScripts}`);
          assert.ok(localeScripts[0].startsWith('/m/') && localeScripts[0].endsWith(locale), localeScripts[0]);
          assert.ok(loaded.includes(localeScripts[0]), `the page loaded ${localeScripts[0]}`);
          assert.equal(await page.evaluate(() => Ext.Date.monthNames[0]), monthName);
        } else {
          assert.deepEqual(localeScripts, []);
        }
        for (const src of start.scripts) assert.ok(src.startsWith('/m/'), `${src} is below /m/`);
      },
      { contextOptions: { locale: language, extraHTTPHeaders: { 'Accept-Language': language } } },
    );
  });
}

test('an event to an object the session does not know shows the server\'s alert', async () => {
  await withPage(suite.browser, async (page) => {
    await loadStartPage(page, suite.server.url, '/m', '/m');
    const shown = await postUnknownEvent(page, 'O7F', 'tap');
    assert.equal(shown, unknownObjectAlert('tap', 'O7F'));
  });
});
