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
