// Smoke suite of the browser harness: pellum answers a browser, and the installed Ext JS builds
// load in chromium from pellum's own folders without an error.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { test } from 'node:test';

import { useBrowserSuite, withPage } from './harness.mjs';

const extVersion = JSON.parse(fs.readFileSync(new URL('../../web/package.json', import.meta.url))).dependencies[
  'extjs-gpl'
];

// A page that loads one Ext JS build and reports its version once Ext is ready.
function extPage(build) {
  return `<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>${build}</title>
<script src="/ext-${extVersion}/build/${build}"></script>
<script>Ext.onReady(function () { window.extVersion = Ext.getVersion().version; });</script>
</head><body></body></html>`;
}

// Pages with one fault each, which the harness must turn into a failed test, and the text that
// says which.
const faults = [
  { name: 'thrown', body: '<script>null.missing();</script>', says: /page error: TypeError/ },
  { name: 'console', body: '<script>console.error("broken");</script>', says: /console error: broken/ },
  { name: 'missing', body: '<script src="/files/missing.js"></script>', says: /request failed: GET .*\/files\/missing\.js: 404/ },
  { name: 'refused', body: '<img src="/files/data.bin">', says: /request failed: GET .*\/files\/data\.bin: 401/ },
];

const builds = ['ext-all.js', 'ext-modern-all.js'];
const suite = useBrowserSuite({
  files: {
    ...Object.fromEntries(builds.map((build) => [`${build}.html`, extPage(build)])),
    ...Object.fromEntries(faults.map((f) => [`${f.name}.html`, `<!DOCTYPE html><html><body>${f.body}</body></html>`])),
    'data.bin': 'not served',
    'clean.html': '<!DOCTYPE html><html><body>clean</body></html>',
  },
});

test('the harness passes a clean page and fails a test on each fault of a page', async () => {
  await withPage(suite.browser, async (page) => {
    await page.goto(`${suite.server.url}/files/clean.html`);
  });
  for (const fault of faults) {
    await assert.rejects(
      withPage(suite.browser, async (page) => {
        await page.goto(`${suite.server.url}/files/${fault.name}.html`, { waitUntil: 'load' });
      }),
      fault.says,
      fault.name,
    );
  }
});

test('a browser that opens "/" is sent on to "/m"', async () => {
  await withPage(suite.browser, async (page) => {
    await page.goto(`${suite.server.url}/`);
    await page.waitForURL(`${suite.server.url}/m`);
  });
});

for (const build of builds) {
  test(`${build} loads from the ext folder and reports Ext JS ${extVersion}`, async () => {
    await withPage(suite.browser, async (page) => {
      const answer = await page.goto(`${suite.server.url}/files/${build}.html`);
      assert.equal(answer.status(), 200);
      const version = await (await page.waitForFunction(() => window.extVersion)).jsonValue();
      assert.match(version, new RegExp(`^${extVersion.replaceAll('.', '\\.')}\\.`));
    });
  });
}
