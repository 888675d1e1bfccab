// Grids on a desktop test form: cells, column titles and a colour from the draw-cell handler
// show; a click on a cell reports the cell, a click on a fixed cell nothing; an edit in the
// browser is stored on the server, where a copy of it shows and a new row appears; an edited cell
// shows the text the server stored (trimmed) and only the look the draw-cell handler gives that
// text now; a click in the row-select grid reports its row; rows the program adds and removes
// again, over and over, leave the grid's store for good, and the page holds no more than before;
// the form opened and closed forty times in one page leaves nothing there. No page error, console error or failed
// request on the way. The screenshots test-artifacts/grid-strings.png, grid-edits.png and
// grid-rolled.png are kept in the build tree.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { keepScreenshot as screenshot, useBrowserSuite, withPage } from './harness.mjs';
import {
  assertClosedFormLeavesNothing,
  assertHoldsSteady,
  closeByTool,
  collectDialogs,
  loadStartPage,
  openTestForm,
  requestsDone,
  shownWindow,
} from './pages.mjs';

const suite = useBrowserSuite({ binary: process.env.BROWSER_APP_BIN });

const contextOptions = { viewport: { width: 1024, height: 768 } };

// The grid form's window title, once a window with a title starting with Prefix shows.
function titled(page, title) {
  return page.waitForFunction(
    (t) => Ext.ComponentQuery.query('window').some((w) => !w.isDestroyed && w.isVisible() && w.getTitle() === t),
    title,
  );
}

// Notes every title the window titled Title gets from now on, in window.__gridTitles.
function recordTitles(page, title) {
  return page.evaluate((t) => {
    const win = Ext.ComponentQuery.query('window').find((w) => !w.isDestroyed && w.getTitle() === t);
    window.__gridTitles = [];
    const setTitle = win.setTitle;
    win.setTitle = function (text) {
      window.__gridTitles.push(String(text));
      return setTitle.apply(this, arguments);
    };
  }, title);
}

// The grid whose store holds a cell with Text.
async function gridWith(page, text) {
  const handle = await page.waitForFunction((t) => {
    const grid = Ext.ComponentQuery.query('gridpanel').find(
      (g) => g.rendered && g.getStore().getCount() > 0 && g.getStore().findBy((r) => Object.values(r.getData()).includes(t)) >= 0,
    );
    return grid ? grid.nm : null;
  }, text);
  return handle.jsonValue();
}

// The cell element of the grid at row and column (the server's numbers).
function cell(page, grid, row, col) {
  return page.locator(`#${grid}_id [data-recordindex="${row}"] td.x-grid-cell`).nth(col);
}

test('string grids show their cells and report clicks, edits and rows to the server', async () => {
  await withPage(
    suite.browser,
    async (page) => {
      await loadStartPage(page, suite.server.url, '/', '/');
      await openTestForm(page, 'TGridForm');
      await titled(page, 'Grid form');
      const strings = await gridWith(page, 'alpha');
      const rows = await gridWith(page, 'Item 1');

      // Cells and titles of the fixed row and column show; the draw-cell colour shows.
      await cell(page, strings, 0, 1).getByText('Col 1', { exact: true }).waitFor();
      await cell(page, strings, 2, 0).getByText('Row 2', { exact: true }).waitFor();
      await cell(page, strings, 1, 1).getByText('alpha', { exact: true }).waitFor();
      const red = await cell(page, strings, 1, 2).evaluate((td) => getComputedStyle(td).backgroundColor);
      assert.equal(red, 'rgb(255, 0, 0)');
      await screenshot(page, 'grid-strings.png');

      // A click reports its cell; a click on a fixed cell reports nothing: the report that
      // follows the first one is that of the click after the fixed cell's.
      await recordTitles(page, 'Grid form');
      await cell(page, strings, 2, 1).click();
      await titled(page, 'Strings 1,2');
      await cell(page, strings, 0, 2).click();
      await cell(page, strings, 2, 0).click();
      await cell(page, strings, 1, 2).click();
      await titled(page, 'Strings 2,1');
      // Read once every request of the clicks has been answered, so that a later report shows.
      await requestsDone(page);
      assert.deepEqual(await page.evaluate(() => window.__gridTitles), ['Strings 1,2', 'Strings 2,1']);

      // An edit in the browser is stored: the copy button shows it elsewhere and adds a row.
      await cell(page, strings, 1, 1).dblclick();
      const editor = page.locator('.x-editor input.x-form-field').first();
      await editor.waitFor({ state: 'visible' });
      await editor.fill('  gamma ');
      await editor.press('Enter');
      await cell(page, strings, 1, 1).getByText('gamma', { exact: true }).waitFor();
      await page.getByText('Copy', { exact: true }).click();
      await cell(page, strings, 1, 3).getByText('gamma', { exact: true }).waitFor();
      await cell(page, strings, 4, 1).getByText('added', { exact: true }).waitFor();

      // The row-select grid reports the row clicked.
      await cell(page, rows, 2, 1).click();
      await titled(page, 'Rows 1,2');
    },
    { contextOptions },
  );
});

test('a window closed while a cell editor is open: the edit reaches the server before the one close request', async () => {
  await withPage(
    suite.browser,
    async (page) => {
      const dialogs = collectDialogs(page);
      await loadStartPage(page, suite.server.url, '/', '/');
      await openTestForm(page, 'TGridForm');
      const win = await shownWindow(page, 'Grid form');
      const strings = await gridWith(page, 'alpha');

      await cell(page, strings, 1, 1).dblclick();
      const editor = page.locator('.x-editor input.x-form-field').first();
      await editor.waitFor({ state: 'visible' });
      await editor.fill('delta');
      await screenshot(page, 'grid-editing.png');

      const sent = await closeByTool(page, win);
      assert.deepEqual(
        sent.map((p) => [p.get('Evt'), p.get('Obj')]),
        [
          ['edit', strings],
          ['beforeclose', win],
        ],
      );
      assert.equal(sent[0].get('V'), 'delta');
      // The server named the cell's text as it closed the form.
      await page.waitForFunction(() => window.__gridClosedWith !== undefined);
      assert.equal(await page.evaluate(() => window.__gridClosedWith), 'delta');
      assert.deepEqual(dialogs, []);
    },
    { contextOptions },
  );
});

// Opens the grid form in a new session; the browser name of its grid of texts.
async function openGridForm(page) {
  await loadStartPage(page, suite.server.url, '/', '/');
  await openTestForm(page, 'TGridForm');
  await titled(page, 'Grid form');
  return gridWith(page, 'alpha');
}

// Edits the cell at row and column (the server's numbers) to text, as a user does: a double click
// opens the editor, Enter ends it.
async function editCell(page, grid, row, col, text) {
  await cell(page, grid, row, col).dblclick();
  const editor = page.locator('.x-editor input.x-form-field').first();
  await editor.waitFor({ state: 'visible' });
  await editor.fill(text);
  await editor.press('Enter');
  await editor.waitFor({ state: 'hidden' });
}

// Waits until the answers to everything sent before have run: the events go one at a time, so
// once the copy button's row has arrived, so have the answers before it.
async function answered(page, grid) {
  const rows = await page.evaluate((g) => window[g].getStore().getCount(), grid);
  await page.getByText('Copy', { exact: true }).click();
  await page.waitForFunction(([g, n]) => window[g].getStore().getCount() === n + 1, [grid, rows]);
}

// The text a cell shows and the background its own style gives it.
function shown(page, grid, row, col) {
  return cell(page, grid, row, col).evaluate((td) => ({
    text: td.querySelector('.x-grid-cell-inner').textContent,
    background: td.style.backgroundColor,
  }));
}

test('an edited cell shows the text the server holds and the look its draw-cell handler gives it now', async () => {
  await withPage(
    suite.browser,
    async (page) => {
      const strings = await openGridForm(page);
      await cell(page, strings, 1, 2).getByText('red', { exact: true }).waitFor();
      assert.deepEqual(await shown(page, strings, 1, 2), { text: 'red', background: 'rgb(255, 0, 0)' });

      // The handler colours only "red": another text loses the colour, and "red" gets it back.
      await editCell(page, strings, 1, 2, 'blue');
      await answered(page, strings);
      assert.deepEqual(await shown(page, strings, 1, 2), { text: 'blue', background: '' });
      await editCell(page, strings, 1, 2, 'red');
      await answered(page, strings);
      assert.deepEqual(await shown(page, strings, 1, 2), { text: 'red', background: 'rgb(255, 0, 0)' });

      // The server trims what was typed: the cell shows, and the next editor opens on, its text.
      await editCell(page, strings, 2, 1, '  spaced  ');
      await answered(page, strings);
      assert.deepEqual(await shown(page, strings, 2, 1), { text: 'spaced', background: '' });
      await screenshot(page, 'grid-edits.png');
      await cell(page, strings, 2, 1).dblclick();
      const editor = page.locator('.x-editor input.x-form-field').first();
      await editor.waitFor({ state: 'visible' });
      assert.equal(await editor.inputValue(), 'spaced');
      await editor.press('Escape');
      await editor.waitFor({ state: 'hidden' });
    },
    { contextOptions },
  );
});

test('rows a program adds and removes again leave the browser: fifty rolls of twenty rows keep nothing', async () => {
  await withPage(
    suite.browser,
    async (page) => {
      await openGridForm(page);
      const rows = await gridWith(page, 'Item 1');
      // Every row the store lets go, counted as it goes: a roll's answer has run once its twenty
      // rows have gone.
      const before = await page.evaluate((g) => {
        const store = window[g].getStore();
        window.__rowsRemoved = 0;
        store.on('remove', (s, records) => (window.__rowsRemoved += records.length));
        return store.getCount();
      }, rows);
      // Neither do the rows' elements stay in the page.
      const roll = page.getByText('Roll rows', { exact: true });
      let rolls = 0;
      await assertHoldsSteady(
        page,
        async () => {
          await roll.click();
          rolls++;
          await page.waitForFunction((n) => window.__rowsRemoved === n, 20 * rolls);
        },
        { warmup: 2, rounds: 48 },
      );
      const kept = await page.evaluate((g) => {
        const store = window[g].getStore();
        return { count: store.getCount(), removed: store.getRemovedRecords().length, ids: store.collect('id') };
      }, rows);
      assert.deepEqual(kept, { count: before, removed: 0, ids: [0, 1, 2, 3] });
      await cell(page, rows, 3, 0).getByText('Item 3', { exact: true }).waitFor();
      await screenshot(page, 'grid-rolled.png');
    },
    { contextOptions },
  );
});

test('the form opened and closed forty times leaves nothing in the page', async () => {
  await withPage(
    suite.browser,
    (page) => assertClosedFormLeavesNothing(page, suite.server.url, 'TGridForm', 'Grid form', ['GridForm']),
    { contextOptions },
  );
});
