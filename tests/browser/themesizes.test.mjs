// The sizes the theme sheets give the server (their ".zolgui_theme" rules) are the sizes the
// components have in chromium: each is measured in the page that serves the sheet, the way the
// sheets' comments describe, and compared with the served sheet's value.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { useBrowserSuite, withPage } from './harness.mjs';
import { loadStartPage } from './pages.mjs';

const suite = useBrowserSuite({ binary: process.env.BROWSER_APP_BIN });

// The sheets' sizes were taken at this window size.
const contextOptions = { viewport: { width: 1024, height: 768 } };

// The declarations of the rule whose selector is exactly selector, as name -> value.
function themeRule(css, selector) {
  const text = css.replace(/\/\*[\s\S]*?\*\//g, '');
  for (const raw of text.split('}')) {
    const brace = raw.indexOf('{');
    if (brace < 0 || raw.slice(0, brace).trim() !== selector) continue;
    const declarations = {};
    for (const d of raw.slice(brace + 1).split(';')) {
      const colon = d.indexOf(':');
      if (colon >= 0) declarations[d.slice(0, colon).trim()] = d.slice(colon + 1).trim();
    }
    return declarations;
  }
  return null;
}

// The text of the page's style sheet whose path ends with name, fetched from the server.
async function servedSheet(page, name) {
  const href = await page.evaluate(
    (n) => Array.from(document.querySelectorAll('link[rel=stylesheet]'), (l) => l.href).find((h) => h.endsWith(n)),
    name,
  );
  assert.ok(href, `the page links ${name}`);
  const answer = await page.request.get(href);
  assert.equal(answer.status(), 200);
  return answer.text();
}

// What the measuring functions in the page share: a rectangle's insets within another.
function installMeasuring(page) {
  return page.evaluate(() => {
    window.__rect = (el) => (el.dom || el.el.dom).getBoundingClientRect();
    window.__made = [];
    window.__keep = (c) => {
      window.__made.push(c);
      return c;
    };
    window.__clear = () => {
      for (const c of window.__made.splice(0)) c.destroy();
    };
    // A window of 400x300 made with config: its body's top, left and bottom inset, under names.
    window.__windowInsets = (config, names) => {
      const w = window.__keep(Ext.create('Ext.window.Window', { width: 400, height: 300, x: 10, y: 10, ...config }));
      w.show();
      const o = window.__rect(w.el), b = window.__rect(w.body);
      return { [names[0]]: b.top - o.top, [names[1]]: b.left - o.left, [names[2]]: o.bottom - b.bottom };
    };
  });
}

// Desktop (classic toolkit): each measure returns name -> pixels.
const desktopMeasures = [
  {
    what: 'a window with title, icon and close tool',
    measure: () =>
      __windowInsets(
        { title: 'Window', icon: Ext.BLANK_IMAGE_URL, closable: true },
        ['window-header-height', 'border-left-width', 'border-bottom-width'],
      ),
  },
  {
    what: 'a window without header, border and resizing',
    measure: () =>
      __windowInsets(
        { header: false, border: false, resizable: false },
        ['borderless-band-height', 'borderless-border-width', 'borderless-bottom-width'],
      ),
  },
  {
    what: 'a tab panel with two tabs',
    measure: () => {
      const t = __keep(
        Ext.create('Ext.tab.Panel', {
          renderTo: Ext.getBody(), width: 300, height: 200, items: [{ title: 'One' }, { title: 'Two' }],
        }),
      );
      const o = __rect(t.el), a = __rect(t.getActiveTab().el);
      return { 'tab-header-height': o.height - a.height, 'tab-border-width': (o.width - a.width) / 2 };
    },
  },
  {
    what: 'panels with a title at the top and at the left',
    measure: () => {
      const make = (headerPosition) =>
        __keep(
          Ext.create('Ext.panel.Panel', {
            renderTo: Ext.getBody(), title: 'Panel', border: false, headerPosition, width: 300, height: 200,
          }),
        );
      const top = make('top'), left = make('left');
      return {
        'panel-header-height': __rect(top.el).height - __rect(top.body).height,
        'panel-header-width': __rect(left.el).width - __rect(left.body).width,
      };
    },
  },
  {
    what: 'a toolbar with one menu button',
    measure: () => {
      const t = __keep(
        Ext.create('Ext.toolbar.Toolbar', {
          renderTo: Ext.getBody(), items: [{ text: 'Menu', menu: [{ text: 'Item' }] }],
        }),
      );
      return { 'menu-band-height': __rect(t.el).height };
    },
  },
  {
    what: 'a window with a title holding a date picker',
    measure: () => {
      const w = __keep(Ext.create('Ext.window.Window', { title: 'Date', x: 10, y: 10, items: [{ xtype: 'datepicker' }] }));
      w.show();
      const o = __rect(w.el);
      return { 'calendar-form-width': o.width, 'calendar-form-height': o.height };
    },
  },
  {
    what: 'a text field',
    measure: () => {
      const f = __keep(Ext.create('Ext.form.field.Text', { renderTo: Ext.getBody() }));
      return { 'default-edit-height': __rect(f.el).height };
    },
  },
  {
    what: 'a field set with a title',
    measure: () => {
      const f = __keep(
        Ext.create('Ext.form.FieldSet', { renderTo: Ext.getBody(), title: 'Set', width: 200, height: 100 }),
      );
      const o = __rect(f.el), b = __rect(f.body);
      return {
        'fieldset-padding-right': b.left - o.left + (o.right - b.right) - 22,
        'fieldset-padding-bottom': b.top - o.top + (o.bottom - b.bottom) - 25,
      };
    },
  },
];

// Mobile (modern toolkit): the same for the sizes mobile forms are laid out with.
const mobileMeasures = [
  {
    what: 'a title bar with a button in a full-screen container',
    measure: () => {
      const c = __keep(
        Ext.create('Ext.Container', {
          fullscreen: true,
          items: [{ xtype: 'toolbar', docked: 'top', cls: 'x-zol-window-header', title: 'Form', items: [{ text: 'Close' }] }],
        }),
      );
      // The page's own full-screen form is the viewport's shown card; this one is shown instead.
      Ext.Viewport.setActiveItem(c);
      return { 'mobile-band-height': __rect(c.getDockedItems()[0].element).height };
    },
  },
  {
    what: 'a floating form container',
    measure: () => {
      const c = __keep(
        Ext.create('Ext.Container', {
          floated: true, cls: 'x-panel x-zol-window', width: 300, height: 200, left: 10, top: 10, html: 'form',
        }),
      );
      c.show();
      return { 'mobile-border-width': __rect(c.innerElement).left - __rect(c.element).left };
    },
  },
];

// The server lays forms out in whole pixels; a sheet gives a measure rounded to one.
function px(value) {
  return `${Math.round(value)}px`;
}

const cases = [
  { name: 'classic on the desktop page', path: '/', sheet: 'zol-xtheme-classic.css', rules: [{ selector: '.zolgui_theme' }], measures: desktopMeasures },
  {
    name: 'triton on the mobile page',
    path: '/m',
    sheet: 'zol-triton.css',
    rules: [{ selector: '.zolgui_theme' }, { selector: '.zolgui_theme_big', bodyClass: 'x-big' }],
    measures: mobileMeasures,
  },
];

for (const c of cases) {
  test(`measured theme sizes equal the sheet's values: ${c.name}`, async () => {
    await withPage(
      suite.browser,
      async (page) => {
        await loadStartPage(page, suite.server.url, c.path, c.path);
        const sheet = await servedSheet(page, c.sheet);
        await installMeasuring(page);
        for (const { selector, bodyClass } of c.rules) {
          const declared = themeRule(sheet, selector);
          assert.ok(declared, `${c.sheet} has ${selector}`);
          if (bodyClass) await page.evaluate((cls) => document.body.classList.add(cls), bodyClass);
          const compared = [];
          for (const { what, measure } of c.measures) {
            const measured = await page.evaluate(measure);
            await page.evaluate(() => window.__clear());
            for (const [name, value] of Object.entries(measured)) {
              assert.equal(px(value), declared[name], `${selector} ${name} (${what}: ${value})`);
              compared.push(name);
            }
          }
          // Every size the rule gives was measured.
          const sizes = Object.keys(declared).filter((name) => /px$/.test(declared[name]));
          assert.deepEqual(compared.sort(), sizes.sort());
          if (bodyClass) await page.evaluate((cls) => document.body.classList.remove(cls), bodyClass);
        }
      },
      { contextOptions },
    );
  });
}
