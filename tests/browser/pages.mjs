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
