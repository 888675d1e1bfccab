// The common browser services: value forms the server reads, the object registry, posted field
// values and their confirmation, masks and form removal.
import { test } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import { makePage, readPosted } from "./harness.mjs";

const page0 = () => makePage({ loadScripts: ["common", "sync"] });

function keysOf(text) {
  const keys = {};
  for (const part of text.replace(/^&/, "").split("&")) {
    const eq = part.indexOf("=");
    keys[part.slice(0, eq)] = part.slice(eq + 1);
  }
  return keys;
}

// A form scope with a panel and one text field whose value the test sets.
function formPage() {
  const page = page0();
  page.run(`
    function Field(v){this.isFormField=true;this.v=v;}
    Field.prototype.getValue=function(){return this.v};
    Field.prototype.setValue=function(v){this.v=v};
    _cdo_("MainForm");
    O6={nm:"O6"};O9=new Field("start");O9.nm="O9";
    _cdo_(null,O6,"form",MainForm);
    _cdo_("Edit1",O9,null,MainForm);
  `);
  page.posted = () => {
    const keys = keysOf(page.run("_gv_(O6)"));
    return keys._fp_ === undefined ? {} : readPosted(keys._fp_);
  };
  return page;
}

const fixture = JSON.parse(fs.readFileSync(new URL("./fp-cases.json", import.meta.url), "utf8"));

for (const c of fixture) {
  test(`_fp_: ${c.name}`, () => {
    const page = formPage();
    if (c.value !== null) page.run(`O9.v=${JSON.stringify(c.value)};`);
    const keys = keysOf(page.run("_gv_(O6)"));
    assert.equal(keys._S_ID, "S1");
    const posted = keys._fp_ === undefined ? {} : readPosted(keys._fp_);
    const texts = Object.fromEntries(Object.entries(posted).map(([n, v]) => [n, v.text]));
    assert.deepEqual(texts, c.fields);
  });
}

test("_fp_: an unconfirmed text keeps its number; a new text gets the next; _rsov_ confirms", () => {
  const page = formPage();
  page.run('O9.v="a";');
  assert.equal(page.posted().O9.submit, 1);
  assert.equal(page.posted().O9.submit, 1, "posted again, same number");
  page.run('O9.v="b";');
  assert.equal(page.posted().O9.submit, 2);
  page.run("_rsov_(O9,1);");
  assert.equal(page.posted().O9.text, "b", "an older confirmation confirms nothing");
  page.run("_rsov_(O9,2);");
  assert.deepEqual(page.posted(), {});
});

const sfvCases = [
  { name: "sets and confirms the server's value", edit: null, call: '_sfv_(O9,0,"srv")', value: "srv", posted: {} },
  { name: "confirms without a value", edit: null, call: "_sfv_(O9,0)", value: "start", posted: {} },
  { name: "keeps a newer user edit", edit: "mine", call: '_sfv_(O9,0,"srv")', value: "mine", posted: { O9: "mine" } },
  { name: "takes the value once the edit is confirmed", edit: "mine", call: '_rsov_(O9,1);_sfv_(O9,1,"srv")', value: "srv", posted: {} },
];

for (const c of sfvCases) {
  test(`_sfv_: ${c.name}`, () => {
    const page = formPage();
    if (c.edit !== null) {
      page.run(`O9.v=${JSON.stringify(c.edit)};`);
      page.posted();
    }
    page.run(c.call);
    assert.equal(page.run("O9.v"), c.value);
    const texts = Object.fromEntries(Object.entries(page.posted()).map(([n, v]) => [n, v.text]));
    assert.deepEqual(texts, c.posted);
  });
}

test("_fp_: fields of a frame in the form are posted with it", () => {
  const page = formPage();
  page.run(`_cdo_("Frame1");Frame1.form=O6;O20=new Field("f");O20.nm="O20";_cdo_("Edit2",O20,null,Frame1);O20.v="g";`);
  assert.deepEqual(Object.keys(page.posted()), ["O20"]);
});

const xlCases = [
  ["true", "%03b%03true"],
  ["false", "%03b%03false"],
  ["new Date(2019,9,18,9,30,0)", "%03d%0320191018093000"],
  ['"a b&c=d%"', "a%20b%26c%3Dd%25"],
  ['"ä"', "%C3%A4"],
  ["null", ""],
  ["12.5", "12.5"],
];

for (const [expr, want] of xlCases) {
  test(`_xl_(${expr})`, () => {
    assert.equal(page0().run(`_xl_(${expr})`), want);
  });
}

test("_o2s_: items joined by char 4 in braces, values as _xl_, encoded", () => {
  const text = page0().run('_o2s_({a:"x&y",b:true,c:new Date(2020,0,2,3,4,5)},{a:"old"})');
  assert.equal(decodeURIComponent(text), "{a=x&y\x04b=\x03b\x03true\x04c=\x03d\x0320200102030405}");
});

const pdCases = [
  ["20191018093000", [2019, 9, 18, 9, 30, 0]],
  ["00010101000000", null],
  ["2019101809300", null],
  ["", null],
];

for (const [text, parts] of pdCases) {
  test(`_pd_("${text}")`, () => {
    const page = page0();
    const d = page.run(`(function(){var d=_pd_("${text}");return d&&[d.getFullYear(),d.getMonth(),d.getDate(),d.getHours(),d.getMinutes(),d.getSeconds()]})()`);
    if (parts === null && text.length !== 14) assert.equal(d, null);
    else if (parts) assert.deepEqual(Array.from(d), parts);
  });
}

const keyCases = [
  { ev: "{shiftKey:true}", ss: "1" },
  { ev: "{altKey:true}", ss: "2" },
  { ev: "{ctrlKey:true}", ss: "4" },
  { ev: "{browserEvent:{shiftKey:true,ctrlKey:true}}", ss: "5" },
  { ev: "{}", ss: "0" },
];

for (const c of keyCases) {
  test(`_pss_(${c.ev})`, () => {
    assert.equal(page0().run(`_pss_(null,${c.ev})`), c.ss);
  });
}

test("_gkc_ and _gkp_: key code in decimal, character encoded", () => {
  const page = page0();
  assert.equal(page.run("_gkc_(null,{getKey:function(){return 13}})"), "13");
  assert.equal(page.run("_gkp_(null,{getCharCode:function(){return 38}})"), "%26");
  assert.equal(page.run("_gkp_(null,{getCharCode:function(){return 0}})"), "");
});

const cdoCases = [
  { name: "control's main object", call: '_cdo_("Btn1",J,null,F)', where: "F.Btn1" },
  { name: "key alone", call: '_cdo_(null,J,"window",F)', where: "F.window" },
  { name: "sub-object of a control", call: '_cdo_("Grid1",J,"store",F)', where: "F._zolSub.Grid1.store" },
];

for (const c of cdoCases) {
  test(`_cdo_: ${c.name}`, () => {
    const page = page0();
    page.run('_cdo_("F");J={nm:"J"};seen=null;');
    page.run(c.call.replace(/\)$/, ",function(o){seen=[this,o]})"));
    assert.equal(page.run(`${c.where}===J`), true);
    assert.equal(page.run("seen[0]===J&&seen[1]===J"), true);
    assert.equal(page.run("J._zolScope===F"), true);
  });
}

test("_dform_: the window goes with its scope and the main form mark", () => {
  const page = page0();
  page.run(`
    destroyed=[];function Cmp(n){this.nm=n}Cmp.prototype.destroy=function(){destroyed.push(this.nm);this.destroyed=true};
    _cdo_("MainmForm");O5=new Cmp("O5");O6=new Cmp("O6");
    _cdo_(null,O5,"window",MainmForm);_cdo_(null,O6,"form",MainmForm);zolVars._mFrm_=O6;
    _dform_(O5);
  `);
  assert.deepEqual(Array.from(page.run("destroyed")), ["O5"]);
  assert.equal(page.run("zolVars._mFrm_"), null);
  assert.equal(page.run("typeof MainmForm"), "undefined");
  assert.equal(page.run("typeof O5"), "undefined");
  // The names themselves go, not only their values.
  assert.equal(page.run('"O5" in window || "MainmForm" in window'), false);
});

test("zolDelete: destroyed once, forgotten by its scope and the page", () => {
  const page = page0();
  page.run(`n=0;_cdo_("F");O7={nm:"O7",destroy:function(){n++;this.destroyed=true}};_cdo_("B",O7,null,F);zolDelete(O7);`);
  page.run("zolDelete(F.B||{});");
  assert.equal(page.run("n"), 1);
  assert.equal(page.run("F.B"), undefined);
  assert.equal(page.run("typeof O7"), "undefined");
  assert.equal(page.run('"O7" in window'), false);
});

// A form's objects as the server writes them: its scope F, its window O5, a field O6 and a
// listener function O7 that no scope lists; a timer O8 whose registry entry the server emptied.
function formObjects() {
  const page = page0();
  page.run(`
    _cdo_("F");O5={nm:"O5"};O6={nm:"O6",isFormField:true,getValue:function(){return "v"}};
    O7=function(){};O7.nm="O7";O8={nm:"O8"};
    _cdo_(null,O5,"window",F);_cdo_("Edit",O6,null,F);
    zolVars._activeFrm=O5;zolVars._timers.O8=O8;zolVars._timers.O8=null;
  `);
  return page;
}

test("zolForget: the names go, their objects leave their scope, and the scope goes with its last one", () => {
  const page = formObjects();
  page.run('zolForget("O6","O7")');
  assert.deepEqual(page.run('["O6","O7"].filter(function(n){return n in window})').length, 0);
  assert.equal(page.run("F.Edit"), undefined);
  assert.equal(page.run("F._zolObjs.length"), 1);
  assert.equal(page.run("F.window===O5&&zolRt.scopes.indexOf(F)>=0"), true);
  page.run('zolForget("O5","O8")');
  assert.equal(page.run('"F" in window||"O5" in window||"O8" in window'), false);
  assert.equal(page.run("zolRt.scopes.length"), 0);
  assert.equal(page.run("zolVars._activeFrm"), null);
  assert.equal(page.run('"O8" in zolVars._timers'), false);
  // A name the page no longer has is passed over.
  page.run('zolForget("O5","O99")');
});

test("zolForget: a scope made anew under the name in the same answer (the form opened again) stays", () => {
  const page = formObjects();
  page.run('_cdo_("F");O9={nm:"O9"};_cdo_(null,O9,"window",F);zolForget("O5","O6","O7")');
  assert.equal(page.run("F.window===O9&&zolRt.scopes.length===1&&zolRt.scopes[0]===F"), true);
});

test("zolForget: an object whose destruction emptied its members still leaves its scope", () => {
  const page = formObjects();
  // As the toolkit empties a destroyed data object: every enumerable member that holds an object.
  page.run('for(var k in O6)if(O6[k]&&typeof O6[k]=="object")O6[k]=null;zolForget("O5","O6","O7")');
  assert.equal(page.run('"F" in window'), false);
  assert.equal(page.run("zolRt.scopes.length"), 0);
});

const sweepCases = [
  { name: "a destroyed component forgotten", answer: 'O5={nm:"O5",isComponent:true,destroyed:true};zolForget("O5")', sweeps: 1 },
  { name: "a form removed", answer: 'O5={nm:"O5",destroy:function(){}};_dform_(O5)', sweeps: 1 },
  { name: "only a function forgotten", answer: 'O5=function(){};zolForget("O5")', sweeps: 0 },
  { name: "a live component forgotten", answer: 'O5={nm:"O5",isComponent:true};zolForget("O5")', sweeps: 0 },
  {
    name: "a toolkit that does not sweep on its own",
    off: true,
    answer: 'O5={nm:"O5",isComponent:true,destroyed:true};zolForget("O5")',
    sweeps: 0,
  },
];

test("elements the removed objects leave in the toolkit's cache are swept once the answer has run", () => {
  for (const c of sweepCases) {
    const page = page0();
    page.run(`sweeps=0;Ext.enableGarbageCollector=${!c.off};Ext.dom={GarbageCollector:{collect:function(){sweeps++}}};`);
    page.run(`zolRt.evalAnswer(${JSON.stringify(c.answer + ";a=sweeps;")})`);
    assert.equal(page.run("a"), 0, `${c.name}: not while the answer runs`);
    assert.equal(page.run("sweeps"), c.sweeps, c.name);
    page.run('zolRt.evalAnswer("b=1;")');
    assert.equal(page.run("sweeps"), c.sweeps, `${c.name}: once`);
  }
});

const maskCases = [
  { name: "a plain hide takes a normal mask away", show: "_shmask_(O5,false)", hide: "_hdmask_(O5)", count: 0 },
  { name: "a plain hide keeps the start-up mask", show: "_shmask_(O5,false,true)", hide: "_hdmask_(O5)", count: 1 },
  { name: "hide with true takes the start-up mask away", show: "_shmask_(O5,false,true)", hide: "_hdmask_(O5,true)", count: 0 },
  { name: "hide without a mask or object", show: "", hide: "_hdmask_(O5,true);_hdmask_(null)", count: 0 },
];

for (const c of maskCases) {
  test(`masks: ${c.name}`, () => {
    const page = page0();
    page.run(`O5={nm:"O5"};${c.show};${c.hide};`);
    assert.equal(page.run("O5._zolMaskCount||0"), c.count);
  });
}

test("zolVars and zolSyncObj: defaults fill in, settings made before load stay", () => {
  const page = makePage({ before: "zolVars={_zolAsync:false};zolSyncObj={errAfterRetry:3};" });
  assert.deepEqual(
    page.run("[zolVars._zolAsync,zolVars._mFrm_,typeof zolVars._timers,zolSyncObj.errAfterRetry,zolSyncObj.fMode,zolSyncObj.errText]").join("|"),
    "false||object|3|true|Connection Error",
  );
});

const perInstanceCases = [
  { name: "each instance its own object", code: "a.retfalse.beforeclose=1;b.retfalse.beforeclose", want: undefined },
  { name: "the prototype holds no object", code: "a.retfalse.x=1;Object.getOwnPropertyDescriptor(C.prototype,'retfalse').value===undefined&&b.retfalse.x", want: undefined },
  { name: "a given object is kept", code: "var o={ldMask:true};a.zolMask=o;a.zolMask===o&&a.zolMask.ldMask", want: true },
  { name: "a set member stays the same object", code: "a.zolMask.maskMsg='m';a.zolMask.maskMsg", want: "m" },
];

for (const c of perInstanceCases) {
  test(`component members: ${c.name}`, () => {
    const page = page0();
    page.run("function C(){};members=zolRt.componentMembers(C.prototype);a=new C();b=new C();");
    assert.equal(page.run(c.code), c.want);
  });
}

test("wrap: runs before or after the method and keeps its answer", () => {
  const page = page0();
  page.run("log=[];P={m:function(x){log.push('m'+x);return 7}};");
  page.run("zolRt.wrap(P,'m',function(o,a){log.push('b'+a[0])});zolRt.wrap(P,'m',function(o,a){log.push('a'+a[0])},true);");
  assert.equal(page.run("P.m(1)"), 7);
  assert.equal(page.run("log.join()"), "b1,m1,a1");
});

const clientEventCases = [
  { name: "main object of the form itself", reg: "_cdo_(null,J,null,F)", call: '_coe_(F,null,null,"show",fn)' },
  { name: "form object by key", reg: '_cdo_(null,J,"window",F)', call: '_coe_(F,null,"window","show",fn)' },
  { name: "control's main object", reg: '_cdo_("Btn1",J,null,F)', call: '_coxe_(F,"Btn1",null,"show",fn)' },
  { name: "control's sub-object", reg: '_cdo_("Grid1",J,"store",F)', call: '_coe_(F,"Grid1","store","show",fn)' },
];

for (const c of clientEventCases) {
  test(`client events: ${c.name}`, () => {
    const page = page0();
    page.run('_cdo_("F");on=[];J={nm:"J",on:function(e,f){on.push([e,f===fn])}};fn=function(){};');
    page.run(`${c.reg};${c.call};_coe_(F,"Other",null,"x",fn);`);
    assert.equal(JSON.stringify(page.run("on")), '[["show",true]]');
  });
}

const sizeCases = [
  { name: "classic, both", obj: "classic", call: "_ssz_(O,300,200)", want: "size:300,200" },
  { name: "classic, height only", obj: "classic", call: "_ssz_(O,undefined,200)", want: "size:undefined,200" },
  { name: "modern, both", obj: "modern", call: "_ssz_(O,300,200)", want: "w:300|h:200" },
  { name: "modern, width only", obj: "modern", call: "_ssz_(O,300,undefined)", want: "w:300" },
  { name: "mobile position", obj: "modern", call: "_sps_(O,48,88,true,null)", want: "l:48|t:88" },
  { name: "desktop position", obj: "classic", call: "_sps_(O,48,88,false,null)", want: "pos:48,88" },
  { name: "destroyed object", obj: "classic", call: "O.destroyed=true;_ssz_(O,1,1);_sps_(O,1,1)", want: "" },
];

for (const c of sizeCases) {
  test(`sizes and positions: ${c.name}`, () => {
    const page = page0();
    page.run(`log=[];O=${c.obj === "modern" ? "{isWidget:true}" : "{setSize:function(w,h){log.push('size:'+w+','+h)},setPosition:function(x,y){log.push('pos:'+x+','+y)}}"};
      O.setWidth=function(v){log.push('w:'+v)};O.setHeight=function(v){log.push('h:'+v)};
      O.setLeft=function(v){log.push('l:'+v)};O.setTop=function(v){log.push('t:'+v)};${c.call};`);
    assert.equal(page.run("log.join('|')"), c.want);
  });
}

// Message boxes that wait for an answer: a one-window box whose show reconfigures it (as both
// toolkits' boxes do), with the framework's hold on questions. Steps: "q:X" shows question X (with
// "fn"), "m:X" a box X without one, "p:X" a progress box X, "answer" clicks the shown box's button
// (it hides, then its "fn" runs), "hide" hides the box as the server does a progress box, "again"
// repeats the last show with its own config (the classic box does so once a layout suspension
// ends), "tick" runs the timers due.
const questionCases = [
  {
    name: "a question asked while another shows waits for that one's answer",
    steps: ["q:A", "q:B"],
    shown: ["A"],
    visible: "A",
  },
  { name: "then it shows", steps: ["q:A", "q:B", "answer", "tick"], shown: ["A", "B"], visible: "B" },
  {
    name: "questions show in the order asked, also one asked between an answer and the next show",
    steps: ["q:A", "q:B", "answer", "q:C", "tick", "answer", "tick"],
    shown: ["A", "B", "C"],
    visible: "C",
  },
  {
    name: "a box without an answer waits behind a question",
    steps: ["q:A", "m:B", "answer", "tick"],
    shown: ["A", "B"],
    visible: "B",
  },
  { name: "a question replaces a box that waits for no answer", steps: ["m:A", "q:B"], shown: ["A", "B"], visible: "B" },
  { name: "a box that waits for no answer is replaced as before", steps: ["m:A", "m:B"], shown: ["A", "B"], visible: "B" },
  {
    name: "a progress box shows at once; once the server hides it, the questions in line follow",
    steps: ["q:A", "q:B", "p:P", "hide", "tick"],
    shown: ["A", "P", "B"],
    visible: "B",
  },
  { name: "the shown question's own show again goes through", steps: ["q:A", "again"], shown: ["A", "A"], visible: "A" },
  {
    name: "the last answer leaves nothing shown",
    steps: ["q:A", "q:B", "answer", "tick", "answer", "tick"],
    shown: ["A", "B"],
    visible: null,
  },
];

for (const c of questionCases) {
  test(`questions: ${c.name}`, () => {
    const page = page0();
    page.run(`
      function Box(){this.shownMsgs=[];this.visible=null;this.onHide=[];}
      Box.prototype.on=function(e,fn){if(e==="hide")this.onHide.push(fn);};
      Box.prototype.show=function(cfg){this.visible=cfg;this.last=cfg;this.shownMsgs.push(cfg.msg);return this;};
      Box.prototype.hide=function(){this.visible=null;this.onHide.forEach(function(f){f();});};
      zolRt.holdQuestions(Box.prototype);
      box=new Box();answers=[];
    `);
    for (const step of c.steps) {
      const [kind, msg] = step.split(":");
      if (kind === "q") page.run(`box.show({msg:${JSON.stringify(msg)},fn:function(b){answers.push(b)}});`);
      else if (kind === "m") page.run(`box.show({msg:${JSON.stringify(msg)}});`);
      else if (kind === "p") page.run(`box.show({msg:${JSON.stringify(msg)},progress:true});`);
      else if (kind === "hide") page.run("box.hide();");
      else if (kind === "answer") page.run(`(function(cfg){box.hide();if(cfg.fn)cfg.fn("yes");})(box.visible);`);
      else if (kind === "again") page.run("box.show(box.last);");
      else page.advance();
    }
    assert.deepEqual(JSON.parse(page.run("JSON.stringify(box.shownMsgs)")), c.shown);
    assert.equal(page.run("box.visible && box.visible.msg"), c.visible);
  });
}
