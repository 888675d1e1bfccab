// A button's menu in the classic browser file: it stays shut for the click of the press that hid
// it (a press on the button shuts the open menu before the click), and opens for any later press
// or key, however soon. Menus without a button's click buffer are never held shut.
import { test } from "node:test";
import assert from "node:assert/strict";
import { makePage, classicStandIn } from "./harness.mjs";

// The page's capture listeners by event name, and a menu class whose hide the file wraps.
const menuStandIn = `
  window.listeners = {};
  window.addEventListener = function (type, fn, capture) { if (capture) window.listeners[type] = fn; };
  Ext.menu = { Menu: function () {} };
  Ext.menu.Menu.prototype.onHide = function () { this.hides = (this.hides || 0) + 1; };
`;

// Each step: "press" or "key" starts a gesture, "hide" hides the menu; opens: whether a show goes
// ahead after the steps.
const cases = [
  { name: "the press that hid it", buffer: 250, steps: ["press", "hide"], opens: false },
  { name: "the next press", buffer: 250, steps: ["press", "hide", "press"], opens: true },
  { name: "a key after the hiding press", buffer: 250, steps: ["press", "hide", "key"], opens: true },
  { name: "a key that hid it", buffer: 250, steps: ["key", "hide"], opens: false },
  { name: "never hidden", buffer: 250, steps: ["press"], opens: true },
  { name: "no click buffer", buffer: 0, steps: ["press", "hide"], opens: true },
];

for (const c of cases) {
  test(`a button's menu shows or stays shut: ${c.name}`, () => {
    const page = makePage({ loadScripts: ["common", "sync", "classic"], before: classicStandIn + menuStandIn });
    page.run(`m = new Ext.menu.Menu(); m.menuClickBuffer = ${c.buffer};`);
    for (const step of c.steps) {
      if (step === "hide") page.run("m.onHide()");
      else page.run(`window.listeners[${JSON.stringify(step === "key" ? "keydown" : "mousedown")}]()`);
    }
    assert.equal(page.run("m.onBeforeShow() !== false"), c.opens);
    assert.equal(page.run("m.hides || 0"), c.steps.filter((s) => s === "hide").length);
  });
}
