// Pellum's road in chromium: "/" ends on the mobile page, which starts without an error in each
// language (a language with a locale script of the widget library loads it, any other none),
// carries the session of the page's "session_id" header, and shows the server's alert for an
// event to an unknown object.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { useBrowserSuite, withPage } from './harness.mjs';
import { loadStartPage, postUnknownEvent, unknownObjectAlert } from './pages.mjs';

const suite = useBrowserSuite();

// Accept-Language values: the page's language, and the locale script it loads (none where the
// widget library has no script for the language). Every row is checked over HTTP; those marked
// `browser` also load in chromium, whose harness fails on a script that answers 404.
const languages = [
  { header: 'en', lang: 'en', locale: null, browser: true },
  { header: 'de', lang: 'de', locale: '/locale/locale-de.js' },
  { header: 'DE-de', lang: 'de', locale: '/locale/locale-de.js', monthName: 'Januar', browser: true },
  { header: 'fr-FR,fr;q=0.9', lang: 'fr', locale: '/locale/locale-fr.js' },
  { header: 'ja', lang: 'ja', locale: '/locale/locale-ja.js' },
  { header: 'pt-BR', lang: 'pt_BR', locale: '/locale/locale-pt_BR.js', monthName: 'Janeiro', browser: true },
  { header: 'el-GR', lang: 'el_GR', locale: '/locale/locale-el_GR.js' },
  { header: 'el', lang: 'el', locale: null },
  { header: 'sv', lang: 'sv', locale: null, browser: true },
  { header: 'ar-SA,ar;q=0.9', lang: 'ar', locale: null },
  { header: 'zh', lang: 'zh', locale: null },
  { header: 'uk-UA,uk', lang: 'uk', locale: null },
  { header: 'nb-NO,no;q=0.8', lang: 'nb', locale: null },
];

test('each Accept-Language names the locale script the widget library has for it, and no other', async () => {
  for (const { header, lang, locale } of languages) {
    const answer = await fetch(`${suite.server.url}/m`, { headers: { 'Accept-Language': header } });
    assert.equal(answer.status, 200, header);
    const html = await answer.text();
    assert.match(html, new RegExp(`<html[^>]* lang="${lang}"`), header);
    const named = [...html.matchAll(/<script[^>]* src="([^"]*\/locale\/[^"]*)"/g)].map((m) => m[1]);
    if (!locale) {
      assert.deepEqual(named, [], header);
      continue;
    }
    assert.equal(named.length, 1, `${header}: one locale script: ${named}`);
    assert.ok(named[0].startsWith('/m/') && named[0].endsWith(locale), `${header}: ${named[0]}`);
    const script = await fetch(`${suite.server.url}${named[0]}`);
    assert.equal(script.status, 200, `${header}: ${named[0]} is there`);
    await script.arrayBuffer();
  }
});

for (const { header, lang, locale, monthName } of languages.filter((row) => row.browser)) {
  test(`GET / with Accept-Language ${header} ends on the started mobile page of the page's session`, async () => {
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
        assert.equal(await page.evaluate(() => document.documentElement.lang), lang);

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
      { contextOptions: { extraHTTPHeaders: { 'Accept-Language': header } } },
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
