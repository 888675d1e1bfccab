// Timers, labels and a screen mask on a desktop test form opened from the test program's desktop
// main form: a chained 200 ms timer counts to 3 in a label and stops itself (its runner is left
// with no task, and a later event finds the count still 3); a timer with only a client script
// changes the page and posts nothing; an unsequenced timer's requests carry no "_seq_"; an HTML
// label renders its markup and a right-aligned one aligns; while a button's answer is held, its
// screen mask covers its target with its message, and it goes with the answer. A chained timer
// on a mobile test form ticks as well. No page error, console error or failed request on the way.
// A screenshot with the mask shown is kept in the build tree as test-artifacts/timerlabel.png
// (ZOL_TEST_ARTIFACTS).
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { keepScreenshot, useBrowserSuite, withPage } from './harness.mjs';
import { holdClickAnswer, loadStartPage, openTestForm, shownMaskBox, trackEvents } from './pages.mjs';

const suite = useBrowserSuite({ binary: process.env.BROWSER_APP_BIN });

const contextOptions = { viewport: { width: 1024, height: 768 } };

function timerEvents(events) {
  return events.filter((p) => p.get('Evt') === 'timer');
}

// The text a label of the desktop test form shows.
function labelText(page, name) {
  return page.evaluate((n) => window.TimerLabelForm[n].el.dom.textContent, name);
}

function waitLabel(page, name, text) {
  return page.waitForFunction(
    ([n, t]) => {
      const label = window.TimerLabelForm && window.TimerLabelForm[n];
      return !!(label && label.el && label.el.dom.textContent === t);
    },
    [name, text],
  );
}

function scriptTicks(page) {
  return page.evaluate(() => Number(document.body.getAttribute('data-script-ticks') || 0));
}

function waitScriptTicks(page, atLeast) {
  return page.waitForFunction(
    (n) => Number(document.body.getAttribute('data-script-ticks') || 0) >= n,
    atLeast,
  );
}

function box(page, name) {
  return page.evaluate((n) => {
    const r = window.TimerLabelForm[n].el.dom.getBoundingClientRect();
    return { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
  }, name);
}

test('timers tick, labels render and the screen mask covers its target while the answer is held', async () => {
  await withPage(
    suite.browser,
    async (page) => {
      const events = trackEvents(page);
      await loadStartPage(page, suite.server.url, '/', '/');
      // Every caption the labels are given, in order.
      await page.evaluate(() => {
        window.__labelTexts = [];
        const proto = Ext.form.Label.prototype;
        const setText = proto.setText;
        proto.setText = function (text, encode) {
          window.__labelTexts.push([this.nm, String(text)]);
          return setText.apply(this, arguments);
        };
      });
      await openTestForm(page, 'TTimerLabelForm');
      await page.waitForFunction(() => window.TimerLabelForm && window.TimerLabelForm.CountLabel);

      // The chained timer counts to 3 in its label, one answer after another, then stops.
      await waitLabel(page, 'CountLabel', '3');
      const countName = await page.evaluate(() => window.TimerLabelForm.CountLabel.nm);
      const counted = await page.evaluate(
        (nm) => window.__labelTexts.filter(([n]) => n === nm).map(([, t]) => t),
        countName,
      );
      assert.deepEqual(counted, ['1', '2', '3']);
      const chainTicks = timerEvents(events);
      assert.equal(chainTicks.length, 3, chainTicks.map(String).join('\n'));
      const chainRunner = chainTicks[0].get('Obj');
      assert.ok(chainTicks.every((p) => p.get('Obj') === chainRunner && p.has('_seq_')), chainTicks.map(String).join('\n'));
      await page.waitForFunction((nm) => zolVars._timers[nm] && zolVars._timers[nm].tasks.length === 0, chainRunner);

      // The script timer goes on in the page and posts nothing; no further chained tick comes.
      const ticks = await scriptTicks(page);
      assert.ok(ticks >= 1, `script ticks: ${ticks}`);
      await waitScriptTicks(page, ticks + 3);
      assert.equal(timerEvents(events).length, 3);

      // A later event finds the count still 3.
      await page.getByText('Check', { exact: true }).click();
      await waitLabel(page, 'CheckLabel', 'count 3');

      // The unsequenced timer, started by a button, posts its ticks without a number. Its runner
      // posts a tick every 200 ms whether or not the last one was answered: a tick that left before
      // the answer that disabled the timer had run finds the timer disabled, runs no handler and
      // stops the runner. So the ticks are counted once the runner has stopped; the handler ran for
      // two of them.
      await page.getByText('Start', { exact: true }).click();
      await waitLabel(page, 'UnseqLabel', 'unsequenced 2');
      const unseqRunner = timerEvents(events)[3].get('Obj');
      await page.waitForFunction((nm) => zolVars._timers[nm] && zolVars._timers[nm].tasks.length === 0, unseqRunner);
      const unsequenced = timerEvents(events).slice(3);
      assert.ok(unsequenced.length >= 2, unsequenced.map(String).join('\n'));
      assert.ok(unsequenced.every((p) => p.get('Obj') === unseqRunner && p.get('Obj') !== chainRunner && !p.has('_seq_')), unsequenced.map(String).join('\n'));
      const unseqName = await page.evaluate(() => window.TimerLabelForm.UnseqLabel.nm);
      assert.deepEqual(
        await page.evaluate((nm) => window.__labelTexts.filter(([n]) => n === nm).map(([, t]) => t), unseqName),
        ['unsequenced 1', 'unsequenced 2'],
      );

      // An HTML label renders its markup; a right-aligned one aligns its text right.
      assert.equal(
        await page.evaluate(() => window.TimerLabelForm.HtmlLabel.el.dom.querySelector('b')?.textContent),
        'Bold',
      );
      assert.equal(await labelText(page, 'HtmlLabel'), 'Bold and plain');
      assert.equal(
        await page.evaluate(() => getComputedStyle(window.TimerLabelForm.RightLabel.el.dom).textAlign),
        'right',
      );

      // The mask button's answer is held: its mask with its message covers the target meanwhile.
      const maskButton = await page.evaluate(() => window.TimerLabelForm.MaskButton.nm);
      const hold = await holdClickAnswer(page, maskButton);
      await page.getByText('Mask', { exact: true }).click();
      await hold.held;
      const mask = page.locator('.x-mask').filter({ visible: true });
      await page.getByText('Please wait', { exact: true }).waitFor({ state: 'visible' });
      const target = await box(page, 'AreaLabel');
      const covered = await shownMaskBox(page);
      assert.ok(
        covered.left <= target.left + 1 && covered.top <= target.top + 1 &&
          covered.right >= target.right - 1 && covered.bottom >= target.bottom - 1,
        `mask ${JSON.stringify(covered)} over target ${JSON.stringify(target)}`,
      );
      await keepScreenshot(page, 'timerlabel.png');
      hold.release();
      await waitLabel(page, 'CheckLabel', 'masked click');
      await mask.first().waitFor({ state: 'hidden' });
      await page.getByText('Please wait', { exact: true }).waitFor({ state: 'hidden' });
    },
    { contextOptions },
  );
});

test('a chained timer on a mobile form ticks', async () => {
  await withPage(suite.browser, async (page) => {
    const events = trackEvents(page);
    await loadStartPage(page, suite.server.url, '/m', '/m');
    await openTestForm(page, 'TTimerLabelMobileForm');
    await page.waitForFunction(() => window.__mobileTicks === 3);
    assert.equal(timerEvents(events).length, 3);
  });
});
