// The grid functions of the classic browser file: the current cell the hidden field posts, the
// store rows the server writes, the cell renderer, and the row values of an edit.
import { test } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import { makePage, classicStandIn } from "./harness.mjs";

const gridPage = () => makePage({ loadScripts: ["common", "sync", "classic"], before: classicStandIn });
const marks = (text) => text.replace(/<([1-5])>/g, (all, n) => String.fromCharCode(Number(n)));

// A store row: the record's fields by name, "id" the server's row number.
const storeSetup = `
  function Rec(values, fields) { this.values = values; this.fields = fields; this.commits = 0; }
  Rec.prototype.get = function (n) { return this.values[n]; };
  Rec.prototype.set = function (o) { for (var k in o) this.values[k] = o[k]; };
  Rec.prototype.commit = function () { this.commits++; };
  Rec.prototype.getFields = function () { return this.fields.map(function (n) { return { name: n }; }); };
  function rec(id) { return new Rec({ id: id }, ["id"]); }
  function Field(v) { this.isFormField = true; this.v = v; }
  Field.prototype.getValue = function () { return this.v; };
  Field.prototype.setValue = function (v) { this.v = v; };
`;

const cellCases = JSON.parse(fs.readFileSync(new URL("./grid-cell-cases.json", import.meta.url), "utf8"));

for (const c of cellCases) {
  test(`_src_ writes the current cell the server reads: ${c.name}`, () => {
    const page = gridPage();
    page.run(storeSetup + "h = new Field('');");
    page.run(c.call);
    assert.equal(page.run("h.v"), marks(c.value));
  });
}

test("_gv_ posts the grid's hidden field, which no scope lists, with its marks intact", () => {
  const page = gridPage();
  page.run(storeSetup + `
    _cdo_("MainForm");
    O6 = { nm: "O6" }; O8 = { nm: "O8" }; OD = new Field(""); OD.nm = "OD"; O8.hidField = OD;
    _cdo_(null, O6, "form", MainForm);
    _cdo_("Grid", O8, null, MainForm);
  `);
  page.run("_src_(OD,null,null,false,[rec(2),rec(3)]);");
  const keys = {};
  for (const part of page.run("_gv_(O6)").replace(/^&/, "").split("&")) {
    const eq = part.indexOf("=");
    keys[part.slice(0, eq)] = part.slice(eq + 1);
  }
  const posted = {};
  for (const entry of decodeURIComponent(keys._fp_).split("&")) {
    const eq = entry.indexOf("=");
    posted[entry.slice(0, eq)] = decodeURIComponent(entry.slice(eq + 1));
  }
  assert.ok(posted.OD.endsWith(marks("<3>2<3>-100<3>[2,3]<3>")), JSON.stringify(posted.OD));
});

function storePage() {
  const page = gridPage();
  page.run(storeSetup + `
    var fields = ["id", "_x", "0", "_0", "1", "_1"];
    store = { rows: [new Rec({ id: 0, _x: 0 }, fields), new Rec({ id: 1, _x: 0, "0": "keep", "1": "b" }, fields)] };
    store.getById = function (n) { return this.rows.filter(function (r) { return r.values.id === n; })[0] || null; };
  `);
  return page;
}

test("_srd_ shows a text with its attribute literal in one cell", () => {
  const page = storePage();
  page.run(`_srd_(store,"1","1","a<b \\"c\\"","{b:'#FF0000',fcls:'x\\\\'y'}");`);
  const row = JSON.parse(page.run("JSON.stringify(store.rows[1].values)"));
  assert.deepEqual(row, { id: 1, _x: 1, 0: "keep", 1: 'a<b "c"', _1: "{b:'#FF0000',fcls:'x\\'y'}" });
  assert.equal(page.run("store.rows[1].commits"), 1);
  page.run(`_srd_(store,"1","0","plain","");`);
  assert.equal(page.run("store.rows[1].values._0"), "");
  assert.equal(page.run("store.rows[1].values['0']"), "plain");
});

test("_srd_ with an empty column and null empties the whole row", () => {
  const page = storePage();
  page.run(`_srd_(store,"1","",null);`);
  const row = JSON.parse(page.run("JSON.stringify(store.rows[1].values)"));
  assert.deepEqual(row, { id: 1, _x: 0, 0: "", _0: "", 1: "", _1: "" });
});

test("_srd_ of a row the store lacks changes nothing", () => {
  const page = storePage();
  page.run(`_srd_(store,"7","0","x","");`);
  assert.equal(page.run("store.rows[1].values['0']"), "keep");
});

const renderCases = [
  { name: "plain text is HTML-escaped", value: "<b>&\"", attr: "", col: "1", row: 1, text: "&lt;b&gt;&amp;&quot;", style: "", cls: "" },
  { name: "a colour and a font", value: "red", attr: "{b:'#FF0000',fc:'#00FF00',fts:'font-weight:bold'}", col: "1", row: 1,
    text: "red", style: "background-color:#FF0000;color:#00FF00;font-weight:bold;", cls: "" },
  { name: "a class with an escaped quote", value: "q", attr: "{fcls:'my\\'cls'}", col: "1", row: 1, text: "q", style: "", cls: "my'cls" },
  { name: "markup in a literal is taken out", value: "v", attr: "{b:'red\"><script>',fcls:'a\"b'}", col: "1", row: 1,
    text: "v", style: "background-color:redscript;", cls: "ab" },
  { name: "a fixed column gets the fixed colour", value: "h", attr: "", col: "0", row: 1, text: "h",
    style: "background-color:#123456;", cls: "x-zol-grid-fixed" },
  { name: "a fixed cell keeps its own colour", value: "h", attr: "{b:'#FF0000'}", col: "0", row: 1, text: "h",
    style: "background-color:#FF0000;", cls: "x-zol-grid-fixed" },
];

for (const c of renderCases) {
  test(`_rndcll_ shows the cell's text decorated by its literal: ${c.name}`, () => {
    const page = gridPage();
    page.run(storeSetup + `
      grid = { fxCols: 1, fxRows: 0, fxColor: "#123456", hidField: null };
      view = { ownerGrid: grid };
    `);
    page.run(`r = new Rec({ id: ${c.row}, "_${c.col}": ${JSON.stringify(c.attr)} }, []);
      meta = { column: { dataIndex: ${JSON.stringify(c.col)} } };`);
    const text = page.run(`_rndcll_(${JSON.stringify(c.value)}, meta, r, ${c.row}, 0, null, view)`);
    assert.equal(text, c.text);
    assert.equal(page.run("meta.tdStyle || ''"), c.style);
    assert.equal(page.run("meta.tdCls || ''"), c.cls);
  });
}

test("the JSON store takes the server's rows as arrays and a new row as {row:''}", () => {
  const page = gridPage();
  page.run(`s = new Ext.data.JsonStore({ fields: ["id", "_x", "0", "_0"], data: [[0], [1, 1, "a", "{b:'#FF0000'}"]] });
    s.add({ 3: "" });`);
  assert.deepEqual(JSON.parse(page.run("JSON.stringify(s.config.data)")),
    [{ id: 0 }, { id: 1, _x: 1, 0: "a", _0: "{b:'#FF0000'}" }]);
  assert.deepEqual(JSON.parse(page.run("JSON.stringify(s.added)")), [{ id: 3, _x: 0 }]);
});

test("_o2s_ gives the empty text without values and the encoded row values with them", () => {
  const page = gridPage();
  assert.equal(page.run("_o2s_(undefined)"), "");
  assert.equal(page.run("_o2s_(null)"), "");
  assert.equal(page.run("_o2s_({})"), "");
  assert.equal(page.run("_o2s_({1:'a', 3:'b c&d'})"), encodeURIComponent("{1=a\x043=b c&d}"));
  assert.equal(decodeURIComponent(page.run("_o2s_({2:true})")), "{2=\x03b\x03true}");
});
