// Pellum in a phone's browser: "/" ends on the mobile page, whose form shows its title and its
// image button once the viewport's first report is answered; the button's glyph comes from the
// cache at 64 x 64; a tap on the button (it has no handler) sends no event; a change of the
// viewport is reported and answered. No page error, console error or failed request on the way.
// A screenshot of the form is kept in the build tree's test-artifacts/ (ZOL_TEST_ARTIFACTS).
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { keepScreenshot, useBrowserSuite, withPage } from './harness.mjs';
import {
  CACHE_PATH,
  PHONE,
  eventOf,
  eventParams,
  loadStartPage,
  mainFormGlyph,
  postUnknownEvent,
  unknownObjectAlert,
} from './pages.mjs';

const suite = useBrowserSuite();

test('a phone opening / sees the mobile form with its image button; a tap sends nothing, a resize is answered', async () => {
  await withPage(
    suite.browser,
    async (page) => {
      const events = [];
      page.on('request', (request) => {
        const evt = eventOf(request);
        if (evt !== null) events.push(evt);
      });
      // The page's own request for a cached image: the button's glyph, drawn once the form shows.
      const glyphAnswer = page.waitForResponse((response) => new RegExp(CACHE_PATH).test(new URL(response.url()).pathname));
      const firstReport = page.waitForResponse((response) => eventOf(response.request()) === 'vpsize');
      await loadStartPage(page, suite.server.url, '/', '/m');
      assert.equal((await firstReport).status(), 200);
      const loaded = await glyphAnswer;

      const glyph = await mainFormGlyph(page);
      assert.match(glyph.icon, new RegExp(CACHE_PATH), `the glyph ${glyph.icon} comes from the cache`);
      assert.equal(new URL(loaded.url()).pathname, glyph.icon);
      assert.equal(loaded.status(), 200);
      assert.ok(glyph.drawn, `the button draws its glyph ${glyph.icon}`);
      assert.ok(glyph.whole, `the button draws its whole glyph: ${JSON.stringify(glyph)}`);
      assert.deepEqual([glyph.width, glyph.height], [64, 64]);

      await keepScreenshot(page, 'pellum-mobile.png');

      // The button has no handler: a tap sends no event. Requests leave in order, so once an event
      // posted after the tap is answered, one the tap had sent would have been seen before it.
      const before = events.length;
      await page.getByText('ZolmBitBtn1', { exact: true }).first().tap();
      assert.equal(await postUnknownEvent(page, 'O7F', 'probe'), unknownObjectAlert('probe', 'O7F'));
      assert.deepEqual(events.slice(before), ['probe'], 'the tap sent no event');

      // Turned sideways: the viewport's new size is reported and answered, and the form stays.
      const sideways = { width: PHONE.viewport.height, height: PHONE.viewport.width };
      const report = page.waitForResponse((response) => {
        const params = eventParams(response.request());
        return (
          eventOf(response.request()) === 'vpsize' &&
          params.get('width') === String(sideways.width) &&
          params.get('height') === String(sideways.height)
        );
      });
      await page.setViewportSize(sideways);
      const answer = await report;
      assert.equal(answer.status(), 200);
      await answer.text();
      await mainFormGlyph(page);
    },
    { contextOptions: PHONE },
  );
});
