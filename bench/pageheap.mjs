// What a page that opens and closes forms all day keeps: for each case, one page of the browser
// test program opens and closes a form over and over, and after a few warm-up rounds and again
// after the measured rounds the page's JavaScript heap is read after forced garbage collection,
// with what the page holds (the window's own properties, the browser object names among them, the
// scopes of forms, Ext's element cache, the live documents, DOM nodes and event listeners). Prints
// the growth per round.
//
//   node bench/pageheap.mjs <zolbrowserapp> [case...] [--rounds N] [--warmup N] [--every N] [--no-compilation-cache]
//
// --every N also prints the heap after every N measured rounds, to show whether it levels off.
// --no-compilation-cache runs the browser's script engine without its compilation cache: the
// engine keeps every script it evaluated there, every answer of the server included, which grows
// the heap by about the answers' size whatever the page does; without it what is left is the
// page's own.
// Cases: panels, textinputs, grid (desktop forms closed by their close tool), seven (seven desktop
// forms in turn), modal (a modal form closed by the program: its "Close with OK" button), floating
// (a mobile floating form closed by its header button); and inside a form that stays open: rows
// (the grid form's rolled rows), msgbox (a Yes/No box answered), menu (a menu opened and an item
// clicked), tabs (two tab changes). Without a case name all of them run.
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';

import { startPellum, stopPellum } from '../tests/browser/harness.mjs';
import {
  closeByTool,
  loadStartPage,
  openTestForm,
  pageHoldings,
  requestsDone,
  shownWindow,
} from '../tests/browser/pages.mjs';

const require = createRequire(new URL('../web/package.json', import.meta.url));
const { chromium } = require('playwright-core');

const { values, positionals } = parseArgs({
  allowPositionals: true,
  options: {
    rounds: { type: 'string' },
    warmup: { type: 'string', default: '5' },
    every: { type: 'string' },
    'no-compilation-cache': { type: 'boolean', default: false },
  },
});
const [binary, ...wanted] = positionals;
if (!binary) {
  console.error('usage: node bench/pageheap.mjs <zolbrowserapp> [case...] [--rounds N] [--warmup N] [--every N] [--no-compilation-cache]');
  process.exit(2);
}

const DESKTOP = { viewport: { width: 1024, height: 768 } };
const PHONE = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 2, isMobile: true, hasTouch: true };

// Clicks the text that asks (a modal form, a box), then the button that answers, and waits until
// it went and the answer is in.
async function answer(page, asking, button) {
  await page.getByText(asking, { exact: true }).click();
  await button.click();
  await button.waitFor({ state: 'hidden' });
  await requestsDone(page);
}

// A case's set-up that opens the desktop form of the class and waits for its window titled title.
function inForm(formClass, title) {
  return async (page) => {
    await openTestForm(page, formClass);
    await shownWindow(page, title);
  };
}

// Opens the desktop form of the class, waits for its window titled title and closes it with its
// close tool.
async function desktopRound(page, formClass, title) {
  await openTestForm(page, formClass);
  await closeByTool(page, await shownWindow(page, title));
}

const SEVEN = [
  ['TPanelsForm', 'Panels'],
  ['TTextInputsForm', 'Text inputs'],
  ['TGridForm', 'Grid form'],
  ['TFramesForm', 'Frames'],
  ['TMainMenuForm', 'Menu form'],
  ['TTimerLabelForm', 'Timer and label'],
  ['TSyncModalForm', 'Sync modal'],
];

const cases = {
  panels: { path: '/', rounds: 40, round: (page) => desktopRound(page, 'TPanelsForm', 'Panels') },
  textinputs: { path: '/', rounds: 40, round: (page) => desktopRound(page, 'TTextInputsForm', 'Text inputs') },
  grid: { path: '/', rounds: 40, round: (page) => desktopRound(page, 'TGridForm', 'Grid form') },
  seven: {
    path: '/',
    rounds: 50,
    round: async (page, i) => desktopRound(page, ...SEVEN[i % SEVEN.length]),
  },
  modal: {
    path: '/',
    rounds: 100,
    setup: inForm('TSyncForm', 'Sync desktop'),
    round: (page) => answer(page, 'Modal and wait', page.getByText('Close with OK', { exact: true })),
  },
  // What a round leaves inside a form that stays open.
  rows: {
    path: '/',
    rounds: 100,
    setup: inForm('TGridForm', 'Grid form'),
    round: async (page) => {
      await page.getByText('Roll rows', { exact: true }).click();
      await requestsDone(page);
    },
  },
  msgbox: {
    path: '/',
    rounds: 100,
    round: (page) => answer(page, 'Ask', page.locator('.x-message-box').getByText('No', { exact: true })),
  },
  menu: {
    path: '/',
    rounds: 100,
    setup: inForm('TMainMenuForm', 'Menu form'),
    round: async (page) => {
      const shown = (visible) => page.waitForFunction(
        (v) => Ext.ComponentQuery.query('menu').some((m) => m.isVisible()) === v, visible);
      await page.getByText('File', { exact: true }).click();
      await shown(true);
      await page.getByText('Check me', { exact: true }).click();
      await requestsDone(page);
      // A click on File while its menu is open shuts it.
      await page.getByText('File', { exact: true }).click();
      await shown(false);
    },
  },
  tabs: {
    path: '/',
    rounds: 100,
    setup: inForm('TPanelsForm', 'Panels'),
    round: async (page) => {
      for (const title of ['Closable sheet', 'First sheet']) {
        await page.locator('.x-tab').filter({ hasText: title }).click();
        await requestsDone(page);
      }
    },
  },
  floating: {
    path: '/m',
    rounds: 100,
    context: PHONE,
    round: async (page) => {
      await page.evaluate(() => window.ajaxRequest(window.__echoObj, 'float'));
      const bar = page.locator('.x-zol-window-header').filter({ hasText: 'Echo floating' });
      await bar.waitFor({ state: 'visible' });
      await bar.locator('.x-button').first().click();
      await bar.waitFor({ state: 'detached' });
      await requestsDone(page);
    },
  },
};

// The page's figures after forced garbage collection: its heap and what it holds.
async function figures(page) {
  const holdings = await pageHoldings(page);
  const heap = await page.evaluate(async () => {
    for (let i = 0; i < 4; i++) {
      window.gc();
      await new Promise((resolve) => setTimeout(resolve, 20));
    }
    return performance.memory.usedJSHeapSize;
  });
  return { heap, ...holdings };
}

async function run(browser, server, name) {
  const c = cases[name];
  const rounds = Number(values.rounds ?? c.rounds);
  const warmup = Number(values.warmup);
  const context = await browser.newContext(c.context ?? DESKTOP);
  try {
    const page = await context.newPage();
    page.setDefaultTimeout(30000);
    const errors = [];
    page.on('pageerror', (e) => errors.push(e.message));
    page.on('dialog', (d) => d.accept().catch(() => {}));
    await loadStartPage(page, server.url, c.path, c.path);
    await page.waitForFunction(() => window.__echoObj);
    if (c.setup) await c.setup(page);
    let i = 0;
    for (; i < warmup; i++) await c.round(page, i);
    const before = await figures(page);
    const started = Date.now();
    const every = Number(values.every ?? 0);
    const trend = [];
    for (let n = 0; n < rounds; n++, i++) {
      await c.round(page, i);
      if (every > 0 && (n + 1) % every === 0 && n + 1 < rounds)
        trend.push(Math.round(((await figures(page)).heap - before.heap) / 1024));
    }
    const seconds = (Date.now() - started) / 1000;
    const after = await figures(page);
    const per = (k) => ((after[k] - before[k]) / rounds).toFixed(2).padStart(6);
    const heapKB = ((after.heap - before.heap) / rounds / 1024).toFixed(1).padStart(6);
    console.log(
      `${name.padEnd(10)} rounds ${String(rounds).padStart(3)}  per round: heap ${heapKB} KB` +
        `  globals ${per('globals')}  names ${per('names')}  scopes ${per('scopes')}  elements ${per('elements')}` +
        `  documents ${per('documents')}  nodes ${per('nodes')}  listeners ${per('listeners')}  (${seconds.toFixed(0)} s)`,
    );
    if (trend.length)
      console.log(`  heap over the start, KB, every ${every} rounds: ${trend.join(' ')} ${Math.round((after.heap - before.heap) / 1024)}`);
    if (errors.length) console.log(`  page errors: ${errors.slice(0, 3).join(' | ')}`);
  } finally {
    await context.close();
  }
}

// The framework's browser-side folders of this clone, unless the environment names others.
const home = process.env.ZOLGUI_HOME ?? fileURLToPath(new URL('../web/', import.meta.url));
const server = await startPellum({ binary, env: { ZOLGUI_HOME: home } });
const errors = [];
let browser;
try {
  browser = await chromium.launch({
    executablePath: '/usr/bin/chromium',
    headless: true,
    chromiumSandbox: process.getuid() !== 0,
    args: [
      `--js-flags=--expose-gc${values['no-compilation-cache'] ? ' --no-compilation-cache' : ''}`,
      '--enable-precise-memory-info',
    ],
  });
  for (const name of wanted.length ? wanted : Object.keys(cases)) {
    if (!cases[name]) throw new Error(`no case ${name}: ${Object.keys(cases).join(', ')}`);
    await run(browser, server, name);
  }
} catch (e) {
  errors.push(e);
} finally {
  if (browser) await browser.close();
  await stopPellum(server, errors);
}
if (errors.length) {
  console.error(errors[0]);
  process.exit(1);
}
