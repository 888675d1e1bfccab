// Prints the requests chromium makes for a page, on a first visit (cold cache) and on a second
// visit in the same browser profile (warm cache), with their answers' status, so that the
// benchmarks ask for what a browser asks for. Run by hand:
//   node bench/sessions/browser-requests.mjs <url> [button text to click]
import { createRequire } from 'node:module';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

const require = createRequire(new URL('../../web/package.json', import.meta.url));
const { chromium } = require('playwright-core');

const [url, button] = process.argv.slice(2);
const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'zol-browser-requests-'));
const context = await chromium.launchPersistentContext(profile, {
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  args: ['--no-sandbox'],
});
try {
  for (const visit of ['cold', 'warm']) {
    const page = await context.newPage();
    page.on('requestfinished', async (request) => {
      const response = await request.response();
      const headers = await request.allHeaders();
      const conditional = headers['if-none-match'] || headers['if-modified-since'] ? ' conditional' : '';
      console.log(`${visit} ${request.method()} ${request.url()} ${response ? response.status() : '-'}` +
        `${response && (await response.headerValue('cache-control')) ? ' cache-control: ' +
          (await response.headerValue('cache-control')) : ''}${conditional}`);
    });
    await page.goto(url, { waitUntil: 'networkidle' });
    if (button) {
      await page.getByText(button, { exact: true }).click();
      await page.waitForLoadState('networkidle');
    }
    await page.close();
  }
} finally {
  await context.close();
  fs.rmSync(profile, { recursive: true, force: true });
}
