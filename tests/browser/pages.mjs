// Steps the browser suites share on the framework's start pages. Every wait is bounded by the
// page's default timeout and waits for a state.

// The text of the alert a session answers an event for an object it does not know with.
export function unknownObjectAlert(event, object) {
  return `Event:${event}, Object: ${object} not found in session list. It could be timed out, refresh page and try again.`;
}

// Opens path on origin and waits until the start page that ends at finalPath has run its launch
// function. Returns the page's session key ("_S_ID=<id>"), the "session_id" header of the page's
// answer and the paths of the page's scripts in order.
export async function loadStartPage(page, origin, path, finalPath) {
  const pageAnswer = page.waitForResponse(
    (response) =>
      response.request().resourceType() === 'document' && new URL(response.url()).pathname === finalPath,
  );
  await page.goto(`${origin}${path}`);
  await page.waitForURL(`${origin}${finalPath}`);
  const answer = await pageAnswer;
  // The launch function has run once the session key is set and the loading indicator went.
  await page.waitForFunction(() => typeof window._S_ID === 'string' && !document.getElementById('loading'));
  const scripts = await page.evaluate(() =>
    Array.from(document.scripts, (s) => s.getAttribute('src')).filter((src) => src),
  );
  return {
    sessionKey: await page.evaluate(() => window._S_ID),
    sessionHeader: answer.headers()['session_id'],
    scripts,
  };
}

// Posts event evt of a browser object named object through the framework's request queue and
// returns the text of the alert the answer shows (the dialog is closed).
export async function postUnknownEvent(page, object, evt) {
  const dialog = page.waitForEvent('dialog');
  await page.evaluate(([nm, e]) => window.ajaxRequest({ nm }, e), [object, evt]);
  const shown = await dialog;
  const text = shown.message();
  await shown.accept();
  return text;
}

// A path into a cache folder, below a session's own path ("/m/") or not; in node mode the node's
// folder ("n<id>/") follows.
export const CACHE_PATH = '^(?:/[^/?]+)*/cache/[^/?]+/';

// Waits until the application's mobile form shows its title and its image button, and returns the
// button's glyph: its path, whether the button draws it and draws it whole (not cut by its box),
// and its natural size once loaded.
export async function mainFormGlyph(page) {
  await page.getByText('MainmForm', { exact: true }).first().waitFor({ state: 'visible' });
  await page.getByText('ZolmBitBtn1', { exact: true }).first().waitFor({ state: 'visible' });
  return page.evaluate(async () => {
    const button = Ext.ComponentQuery.query('button').find((b) => b.getText && b.getText() === 'ZolmBitBtn1');
    const icon = button && button.getIcon ? button.getIcon() : '';
    if (!icon) return { icon };
    const href = new URL(icon, location.href).href;
    const iconEl = button.element.dom.querySelector('.x-button-icon');
    const style = iconEl ? getComputedStyle(iconEl) : null;
    const drawn = !!iconEl && iconEl.offsetWidth > 0 && style.backgroundImage.includes(href);
    const image = new Image();
    const loaded = new Promise((resolve, reject) => {
      image.onload = resolve;
      image.onerror = () => reject(new Error(`the glyph ${icon} does not load`));
    });
    image.src = icon;
    await loaded;
    // The size the glyph is drawn at in the icon's box: scaled to fit it, or as the sheet says.
    const box = { width: iconEl?.clientWidth ?? 0, height: iconEl?.clientHeight ?? 0 };
    let shown = { width: image.naturalWidth, height: image.naturalHeight };
    if (style?.backgroundSize === 'contain') {
      const scale = Math.min(box.width / shown.width, box.height / shown.height);
      shown = { width: shown.width * scale, height: shown.height * scale };
    } else if (style && style.backgroundSize !== 'auto') {
      const [w, h] = style.backgroundSize.split(' ').map((v) => parseFloat(v));
      shown = { width: w, height: Number.isNaN(h) ? w : h };
    }
    return {
      icon: new URL(href).pathname,
      drawn,
      whole: shown.width <= box.width && shown.height <= box.height,
      box,
      backgroundSize: style?.backgroundSize,
      width: image.naturalWidth,
      height: image.naturalHeight,
    };
  });
}

// Whether url is that of an event request.
export function isEvent(url) {
  return new URL(url).pathname.endsWith('/HandleEvent');
}

// The parameters of an event request, from its query and its body.
export function eventParams(request) {
  const params = new URLSearchParams(new URL(request.url()).search);
  const body = request.postData();
  if (body) for (const [name, value] of new URLSearchParams(body)) params.append(name, value);
  return params;
}

// The event a request of the framework's queue carries; null for other requests.
export function eventOf(request) {
  return isEvent(request.url()) ? eventParams(request).get('Evt') : null;
}

// Every event request the page sends from now on, in order, as its parameters.
export function trackEvents(page) {
  const events = [];
  page.on('request', (request) => {
    if (isEvent(request.url())) events.push(eventParams(request));
  });
  return events;
}

// Opens a test form of the class through the test program's echo object, once its main form has
// made that object.
export async function openTestForm(page, formClass) {
  await page.waitForFunction(() => window.__echoObj);
  await page.evaluate((c) => window.ajaxRequest(window.__echoObj, 'open', { form: c }), formClass);
}

// Waits until a shown desktop window has the title; its browser name.
export async function shownWindow(page, title) {
  const handle = await page.waitForFunction(
    (t) => {
      const w = Ext.ComponentQuery.query('window').find((c) => !c.isDestroyed && c.isVisible() && c.getTitle() === t);
      return w ? w.nm : null;
    },
    title,
  );
  return handle.jsonValue();
}

// The messages of the dialogs (alerts) the page opens from now on; each is accepted.
export function collectDialogs(page) {
  const messages = [];
  page.on('dialog', (dialog) => {
    messages.push(dialog.message());
    dialog.accept().catch(() => {});
  });
  return messages;
}

// Clicks the close tool of the desktop window named win and waits until the window has gone and
// no request is under way or waiting. Returns the event requests that the window's own objects
// sent from the click on, in order, each as its parameters. The requests of earlier steps are
// waited for first, so that none of them is taken for one of the click's.
export async function closeByTool(page, win) {
  const objects = await page.evaluate((nm) => window[nm]._zolScope._zolObjs.map((o) => o.nm), win);
  await requestsDone(page);
  const events = [];
  const note = (request) => {
    if (isEvent(request.url())) events.push(eventParams(request));
  };
  page.on('request', note);
  try {
    await page.locator(`#${await page.evaluate((nm) => window[nm].id, win)} .x-tool-close`).click();
    await page.waitForFunction((nm) => !window[nm] || window[nm].destroyed, win);
    await requestsDone(page);
  } finally {
    page.off('request', note);
  }
  return events.filter((p) => objects.includes(p.get('Obj')));
}

// The page box of the screen mask that shows, once one shows.
export async function shownMaskBox(page) {
  await page.waitForFunction(() => [...document.querySelectorAll('.x-mask')].some((m) => m.offsetParent !== null));
  return page.evaluate(() => {
    const el = [...document.querySelectorAll('.x-mask')].find((m) => m.offsetParent !== null);
    const r = el.getBoundingClientRect();
    return { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
  });
}

// A phone held upright.
export const PHONE = {
  viewport: { width: 390, height: 844 },
  deviceScaleFactor: 2,
  isMobile: true,
  hasTouch: true,
};

// Holds the answers to the click events of the browser object named object until release() is
// called; held settles once such a request is held. stop() ends the hold for later requests.
export async function holdClickAnswer(page, object) {
  let release;
  const released = new Promise((resolve) => (release = resolve));
  let heldSeen;
  const held = new Promise((resolve) => (heldSeen = resolve));
  const events = (url) => isEvent(url.href);
  await page.route(events, async (route) => {
    const params = eventParams(route.request());
    if (params.get('Obj') === object && params.get('Evt') === 'click') {
      heldSeen();
      await released;
    }
    await route.continue();
  });
  return { held, release, stop: () => page.unroute(events) };
}

// Waits until no request of the page is under way or waiting.
export function requestsDone(page) {
  return page.waitForFunction(() => zolRt.queue.active === null && zolRt.queue.waiting.length === 0);
}

// What the page holds, counted once the browser has collected its garbage: the window's own
// enumerable properties, those of them that name browser objects ("O" and hexadecimal digits,
// with a grid's column array "_Cols"), the scopes of forms and frames, Ext's element cache, and
// the live documents, DOM nodes and event listeners of the page.
export async function pageHoldings(page) {
  const cdp = await page.context().newCDPSession(page);
  try {
    // Destroyed components wait a moment for the toolkit to clear them: that moment is now.
    await page.evaluate(() => Ext.Reaper && Ext.Reaper.flush());
    // A collection may keep a few objects that the next one frees: the least of three counts.
    const counts = [];
    for (let i = 0; i < 3; i++) {
      await cdp.send('HeapProfiler.collectGarbage');
      counts.push(await cdp.send('Memory.getDOMCounters'));
    }
    const least = (k) => Math.min(...counts.map((c) => c[k]));
    const dom = { documents: least('documents'), nodes: least('nodes'), jsEventListeners: least('jsEventListeners') };
    const js = await page.evaluate(() => {
      const keys = Object.keys(window);
      return {
        globals: keys.length,
        names: keys.filter((k) => /^O[0-9A-F]+(_Cols)?$/.test(k)).length,
        scopes: zolRt.scopes.length,
        elements: Object.keys(Ext.cache).length,
      };
    });
    return { ...js, documents: dom.documents, nodes: dom.nodes, listeners: dom.jsEventListeners };
  } finally {
    await cdp.detach();
  }
}

// How far each count may be off after the rounds: a few names or elements, none of the rounds'
// forms. The page's live nodes and listeners vary by a small widget's worth (4 nodes, 12
// listeners) from one moment to the next, whatever the rounds did.
const SLACK = { globals: 3, names: 3, scopes: 1, elements: 3, documents: 1, nodes: 16, listeners: 16 };

// Runs round(page, i) warmup times, then rounds times more, and fails unless the page holds
// afterwards what it held after the warm-up, give or take SLACK.
export async function assertHoldsSteady(page, round, { warmup = 3, rounds = 40 } = {}) {
  let i = 0;
  for (; i < warmup; i++) await round(page, i);
  const before = await pageHoldings(page);
  for (let n = 0; n < rounds; n++, i++) await round(page, i);
  const after = await pageHoldings(page);
  const grown = Object.fromEntries(Object.keys(before).map((k) => [k, after[k] - before[k]]));
  const over = Object.entries(grown).filter(([k, d]) => Math.abs(d) > SLACK[k]);
  if (over.length > 0)
    throw new Error(`after ${rounds} rounds the page holds more (or less) than after the warm-up: ${JSON.stringify(grown)}`);
  return grown;
}

// Opens the desktop page, then the test form of the class, and closes it with its close tool,
// over and over (assertHoldsSteady with options); afterwards none of the scopes named is left.
export async function assertClosedFormLeavesNothing(page, origin, formClass, title, scopes, options) {
  await loadStartPage(page, origin, '/', '/');
  await assertHoldsSteady(
    page,
    async () => {
      await openTestForm(page, formClass);
      await closeByTool(page, await shownWindow(page, title));
    },
    options,
  );
  const left = await page.evaluate((names) => names.filter((n) => n in window), scopes);
  if (left.length > 0) throw new Error(`the closed form left its scopes in the page: ${left.join(', ')}`);
}
