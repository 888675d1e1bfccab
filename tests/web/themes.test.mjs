// The theme sheets as the server's theme reader takes them: the exact selector, declarations that
// each end with ";", known names, whole pixel numbers and Boolean texts.
import { test } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";

const web = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../../web");

const integerNames = new Set([
  "window-header-height", "border-left-width", "border-bottom-width", "tab-header-height", "panel-header-height",
  "panel-header-width", "menu-band-height", "calendar-form-width", "calendar-form-height", "mobile-band-height",
  "mobile-border-width", "borderless-border-width", "borderless-band-height", "default-edit-height",
  "borderless-bottom-width", "tab-border-width", "fieldset-padding-right", "fieldset-padding-bottom",
]);
const booleanNames = new Set(["form-show-icon", "theme-borderless", "theme_dark"]);

// The rules of a sheet as the server cuts them: comments out, then everything up to each "}".
function rules(text) {
  text = text.replace(/\/\*[\s\S]*?\*\//g, "");
  const out = [];
  for (const raw of text.split("}").slice(0, -1)) {
    const brace = raw.indexOf("{");
    if (brace < 0) continue;
    const body = raw.slice(brace + 1);
    const declarations = [];
    const parts = body.split(";");
    for (const d of parts.slice(0, -1)) {
      const colon = d.indexOf(":");
      if (colon < 0) break;
      declarations.push([d.slice(0, colon).trim(), d.slice(colon + 1).trim()]);
    }
    out.push({ selector: raw.slice(0, brace).trim(), declarations, tail: parts[parts.length - 1].trim() });
  }
  return out;
}

const sheets = [
  { file: "zol/css/zol-xtheme.css", selectors: [".zolgui_theme"], kind: "desktop" },
  { file: "zol/css/zol-xtheme-classic.css", selectors: [".zolgui_theme"], kind: "desktop" },
  { file: "zol/css/zol-xtheme-triton.css", selectors: [".zolgui_theme"], kind: "desktop" },
  { file: "zolm/css/zol-triton.css", selectors: [".zolgui_theme", ".zolgui_theme_big"], kind: "mobile" },
];

for (const sheet of sheets) {
  test(`theme sheet ${sheet.file}`, () => {
    const all = rules(fs.readFileSync(path.join(web, sheet.file), "latin1"));
    for (const selector of sheet.selectors) {
      const found = all.filter((r) => r.selector === selector);
      assert.equal(found.length, 1, `one rule ${selector}`);
      const rule = found[0];
      assert.equal(rule.tail, "", `every declaration of ${selector} ends with ";"`);
      const names = rule.declarations.map(([n]) => n);
      assert.equal(new Set(names).size, names.length, "no name twice");
      for (const [name, value] of rule.declarations) {
        if (integerNames.has(name)) assert.match(value, /^-?\d+px$/, `${name}: whole pixels`);
        else if (booleanNames.has(name)) assert.match(value, /^(true|false)$/, `${name}: Boolean`);
        else assert.fail(`unknown name ${name}`);
      }
      const wanted = sheet.kind === "mobile" ? ["mobile-band-height", "mobile-border-width"] :
        [...integerNames].filter((n) => !n.startsWith("mobile-"));
      for (const n of wanted) assert.ok(names.includes(n), `${selector} sets ${n}`);
    }
  });
}

test("theme sheets: the default sheet equals the classic one", () => {
  const rule = (f) => rules(fs.readFileSync(path.join(web, f), "latin1")).find((r) => r.selector === ".zolgui_theme");
  assert.deepEqual(rule("zol/css/zol-xtheme.css"), rule("zol/css/zol-xtheme-classic.css"));
});
