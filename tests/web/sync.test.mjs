// The browser half of the session's request protocol: queue, resends, answers, errors.
import { test } from "node:test";
import assert from "node:assert/strict";
import { makePage, readPosted } from "./harness.mjs";

// A page with two objects and a way to send their events.
function pageWithObjects(opts) {
  const page = makePage(opts);
  page.run('O5={nm:"O5"};O6={nm:"O6"};hits=0;');
  page.event = (obj = "O5", evt = "tap") => page.run(`Ext.xR("this=${obj}"+_gv_(null),${obj},"${evt}")`);
  return page;
}

const count = "hits=hits+1;";

// Each case: the answers the session gives to the first event (the second event waits behind
// it), then what the page must have sent and done.
const queueCases = [
  {
    name: "200: the answer runs and the next number goes",
    answers: [[200, count]],
    sends: [{ _seq_: "0" }, { _seq_: "1" }],
    hits: 1,
  },
  {
    name: '401 "": the same number again with _f_=1 and the failure report',
    answers: [[401, "", "Unauthorized"], [200, count]],
    sends: [{ _seq_: "0", _f_: undefined }, { _seq_: "0", _f_: "1", _fs_: "401", _fst_: "Unauthorized", _ft_: "false" }, { _seq_: "1" }],
    hits: 1,
  },
  {
    name: '401 "F": the consumed number is sent again, later numbers go on',
    answers: [[401, "F"], [200, count]],
    sends: [{ _seq_: "0" }, { _seq_: "0", _f_: "1", _fs_: "401" }, { _seq_: "1" }],
    hits: 1,
  },
  {
    name: "503: the same number later; the error shows after errAfterRetry failures and goes on success",
    setup: "zolSyncObj.errAfterRetry=2;",
    answers: [[503, ""], [503, ""], [200, count]],
    sends: [{ _seq_: "0" }, { _seq_: "0", _f_: "1", _fs_: "503" }, { _seq_: "0", _f_: "1" }, { _seq_: "1" }],
    errorAfter: [false, true, false],
    hits: 1,
  },
  {
    name: "no answer with recovery on: the same number again, _fs_=0",
    answers: [["fail"], [200, count]],
    sends: [{ _seq_: "0" }, { _seq_: "0", _f_: "1", _fs_: "0", _ft_: "false" }, { _seq_: "1" }],
    hits: 1,
  },
  {
    name: "time-out with recovery on: the same number again, _ft_=true",
    answers: [["timeout"], [200, count]],
    sends: [{ _seq_: "0" }, { _seq_: "0", _f_: "1", _fs_: "0", _ft_: "true" }, { _seq_: "1" }],
    hits: 1,
  },
  {
    name: "no answer with recovery off: reported, not sent again",
    setup: "zolSyncObj.fMode=false;_showAjaxErr=true;_ajxflerr='gone';",
    answers: [["fail"]],
    sends: [{ _seq_: "0" }, { _seq_: "1", _f_: undefined }],
    alerts: ["gone"],
    hits: 0,
  },
  {
    name: "500 outside a session: reported once, the next number goes",
    setup: "_ajxflerr='unavailable';",
    answers: [[500, "<html> boom </html>"]],
    sends: [{ _seq_: "0" }, { _seq_: "1" }],
    alerts: ["unavailable"],
    hits: 0,
  },
  {
    name: "recovery log keys on a resend",
    setup: "zolSyncObj.fModeAdvLog=true;",
    answers: [[401, ""], [200, ""]],
    sends: [{ _seq_: "0", _qf_: undefined }, { _seq_: "0", _qf_: "0", _qa_: "1", _qr_: "1", _qs_: "1" }, { _seq_: "1" }],
    hits: 0,
  },
  {
    name: "Base64 answers when asked for",
    setup: "zolSyncObj.base64=true;",
    answers: [[200, "___BASE64___" + Buffer.from(encodeURIComponent("alert('é 100%');" + count)).toString("base64")]],
    sends: [{ _seq_: "0", base64: "1" }, { _seq_: "1" }],
    alerts: ["é 100%"],
    hits: 1,
  },
  {
    name: "_clat_ in an answer: nothing queued is sent any more",
    answers: [[200, "_clat_();" + count]],
    sends: [{ _seq_: "0" }],
    hits: 1,
  },
];

for (const c of queueCases) {
  test(`queue: ${c.name}`, () => {
    const page = pageWithObjects();
    if (c.setup) page.run(c.setup);
    page.event("O5");
    page.event("O6");
    page.advance();
    c.answers.forEach((a, i) => {
      const xhr = page.last();
      assert.equal(xhr.keys.Obj, "O5", `answer ${i} goes to the first event`);
      if (a[0] === "fail") xhr.fail();
      else if (a[0] === "timeout") xhr.timeOut();
      else xhr.respond(a[0], a[1], a[2]);
      if (c.errorAfter) assert.equal(page.run("zolRt.queue.errShown"), c.errorAfter[i], `error shown after answer ${i}`);
      page.settle();
    });
    assert.equal(page.sent.length, c.sends.length, "number of sends");
    c.sends.forEach((want, i) => {
      for (const [key, value] of Object.entries(want)) assert.equal(page.sent[i].keys[key], value, `send ${i} key ${key}`);
    });
    assert.equal(page.run("hits"), c.hits);
    assert.deepEqual(page.alerts, c.alerts ?? []);
  });
}

test("queue: numbers are hexadecimal and follow the order of the events", () => {
  const page = pageWithObjects();
  for (let i = 0; i < 12; i++) page.event(i % 2 ? "O6" : "O5");
  page.advance();
  const seen = [];
  while (page.sent.length > seen.length) {
    const xhr = page.last();
    seen.push([xhr.keys._seq_, xhr.keys.Obj]);
    xhr.respond(200, "");
    page.advance();
  }
  assert.deepEqual(seen, [...Array(12).keys()].map((i) => [i.toString(16), i % 2 ? "O6" : "O5"]));
});

test("queue: one sequenced request in flight; notSeq goes at once without a number", () => {
  const page = pageWithObjects();
  page.event("O5");
  page.event("O6");
  page.advance();
  assert.equal(page.sent.length, 1);
  page.run('ajaxRequest(O6,"timer",{idle:1,notSeq:1});');
  assert.equal(page.sent.length, 2);
  const keys = page.last().keys;
  assert.equal(keys._seq_, undefined);
  assert.equal(keys.Evt, "timer");
  assert.equal(keys.idle, "1");
  assert.equal(keys.notSeq, undefined);
  assert.equal(keys._S_ID, "S1");
});

// Outside the order a 503 (the server paused, or the session busy) goes again later: a chained
// timer arms its next tick only in the answer to the last. Each case: the notSeq requests made
// (by object), then the answers in the order the requests went; what went out, and what ran.
const outsideLaterCases = [
  {
    name: "the same request again until it is answered; the error shows meanwhile and goes",
    made: ["O5"],
    answers: [503, 503, 200],
    sent: ["O5", "O5", "O5"],
    hits: 1,
  },
  {
    name: "a later request with the same parameters takes the waiting one's place",
    made: ["O5", "O5"],
    answers: [503, 503, 200],
    sent: ["O5", "O5", "O5"],
    hits: 1,
  },
  {
    name: "requests with other parameters each go again",
    made: ["O5", "O6"],
    answers: [503, 503, 200, 200],
    sent: ["O5", "O6", "O5", "O6"],
    hits: 2,
  },
];

for (const c of outsideLaterCases) {
  test(`outside the order after 503: ${c.name}`, () => {
    const page = pageWithObjects();
    const answered = new Set();
    const answerNext = (status) => {
      const xhr = page.sent.find((x) => !answered.has(x));
      assert.ok(xhr, `a request to answer ${status}`);
      answered.add(xhr);
      xhr.respond(status, status === 200 ? count : "");
      assert.equal(page.run("zolRt.queue.errShown"), status !== 200);
    };
    // Each request is made and answered before the next is made, as ticks come.
    c.made.forEach((obj, i) => {
      page.run(`ajaxRequest(${obj},"timer",{notSeq:1});`);
      answerNext(c.answers[i]);
    });
    for (const status of c.answers.slice(c.made.length)) {
      page.settle();
      answerNext(status);
    }
    page.settle();
    assert.deepEqual(page.sent.map((x) => x.keys.Obj), c.sent);
    for (const xhr of page.sent) assert.deepEqual([xhr.keys._seq_, xhr.keys._f_], [undefined, undefined]);
    assert.equal(page.run("hits"), c.hits);
    assert.deepEqual(page.alerts, []);
  });
}

test("outside the order after 503: nothing waits to go again once the page is left", () => {
  const page = pageWithObjects();
  page.run('ajaxRequest(O5,"timer",{notSeq:1});');
  page.last().respond(503, "");
  page.run("_clat_();");
  page.settle();
  assert.equal(page.sent.length, 1);
});

test("request URL: event keys, the session key, Ext.appUri, POST with the Ajax header", () => {
  const page = pageWithObjects({ appUri: "/app/m/HandleEvent" });
  page.event("O5", "tap");
  page.advance();
  const xhr = page.last();
  assert.equal(xhr.url.split("?")[0], "/app/m/HandleEvent");
  assert.equal(xhr.method, "POST");
  assert.equal(xhr.headers["X-Requested-With"], "XMLHttpRequest");
  assert.deepEqual(
    [xhr.keys.IsEvent, xhr.keys.Obj, xhr.keys.Evt, xhr.keys.this, xhr.keys._S_ID, xhr.keys._seq_],
    ["1", "O5", "tap", "O5", "S1", "0"],
  );
});

test("launch: requests go on the next tick, once the page has its session key", () => {
  const page = pageWithObjects({ sessionId: null });
  page.event("O5");
  assert.equal(page.sent.length, 0, "nothing goes during launch");
  page.run('_S_ID="_S_ID=late";');
  page.advance();
  assert.equal(page.last().keys._S_ID, "late");
});

test("launch: without a session key nothing is posted and the connection error shows", () => {
  const page = pageWithObjects({ sessionId: null });
  page.event("O5");
  page.advance();
  assert.equal(page.sent.length, 0);
  assert.equal(page.run("zolRt.queue.errShown"), true);
});

// A close the session released is its own (it sets the hold to 0 and closes): not reported again.
const xrReturnCases = [
  { name: "held close", setup: "O5.retfalse={beforeclose:1};", evt: "beforeclose", want: false, sent: 1 },
  { name: "released close", setup: "O5.retfalse={beforeclose:0};", evt: "beforeclose", want: undefined, sent: 0 },
  { name: "no retfalse member", setup: "", evt: "beforeclose", want: undefined, sent: 1 },
  { name: "held activation", setup: "O5.retfalse={beforeactivate:1};", evt: "beforeactivate", want: false, sent: 1 },
  {
    name: "released activation",
    setup: "O5.retfalse={beforeactivate:0};",
    evt: "beforeactivate",
    want: undefined,
    sent: 1,
  },
  { name: "other event held", setup: "O5.retfalse={beforeactivate:1};", evt: "beforeclose", want: undefined, sent: 1 },
];

for (const c of xrReturnCases) {
  test(`Ext.xR return: ${c.name}`, () => {
    const page = pageWithObjects();
    page.run(c.setup);
    assert.equal(page.event("O5", c.evt), c.want);
    page.advance();
    assert.equal(page.sent.length, c.sent, "requests sent");
  });
}

// Events of O5, O6 and O7 are queued in that order (with what happens before each); O5's answer
// runs, then the page must have sent the others with these numbers.
const goneCases = [
  { name: "a control alive sends", steps: ["", "", ""], sends: [["O6", "1"], ["O7", "2"]] },
  {
    name: "a control destroyed before its event sends nothing",
    steps: ["", "O6.destroyed=true;", ""],
    sends: [["O7", "1"]],
  },
  {
    name: "a control being destroyed sends nothing",
    steps: ["", "O6.destroying=true;", ""],
    sends: [["O7", "1"]],
  },
  {
    name: "a control that the answer before its event destroyed: the next takes its number",
    steps: ["", "", ""],
    answer: "O6.isDestroyed=true;",
    sends: [["O7", "1"]],
  },
  {
    name: "controls destroyed one after another: each later one takes the number in turn",
    steps: ["", "", ""],
    answer: "O6.destroyed=true;O7.destroyed=true;",
    sends: [],
    after: [["O5", "1"]],
  },
];

for (const c of goneCases) {
  test(`destroyed controls: ${c.name}`, () => {
    const page = pageWithObjects();
    page.run('O7={nm:"O7"};');
    ["O5", "O6", "O7"].forEach((obj, i) => {
      page.run(c.steps[i]);
      page.event(obj);
    });
    page.advance();
    page.last().respond(200, c.answer ?? "");
    page.advance();
    for (const obj of c.after ?? []) page.event(obj[0]);
    page.advance();
    while (page.sent.length > 1 && page.last().status === 0) {
      page.last().respond(200, "");
      page.advance();
    }
    const sends = page.sent.slice(1).map((x) => [x.keys.Obj, x.keys._seq_]);
    assert.deepEqual(sends, [...c.sends, ...(c.after ?? [])]);
    assert.deepEqual(page.alerts, []);
  });
}

test("destroyed controls: outside the order nothing goes either, and no wait mask shows", () => {
  const page = pageWithObjects();
  page.run('W={nm:"W"};O6.zolMask={ldMask:true,targetObj:W};O6.destroyed=true;');
  page.run('ajaxRequest(O6,"timer",{idle:1,notSeq:1});');
  page.event("O6");
  page.advance();
  assert.equal(page.sent.length, 0);
  assert.equal(page.run("W._zolMaskCount"), undefined);
});

test("destroyed controls: the wait mask of a dropped event goes", () => {
  const page = pageWithObjects();
  page.run('W={nm:"W"};O6.zolMask={ldMask:true,targetObj:W};');
  page.event("O5");
  page.event("O6");
  page.advance();
  assert.equal(page.run("W._zolMaskCount"), 1);
  page.last().respond(200, "O6.destroyed=true;");
  page.advance();
  assert.equal(page.sent.length, 1);
  assert.equal(page.run("W._zolMaskCount"), 0);
});

test("synchronous mode: the answer has run when Ext.xR returns", () => {
  const page = pageWithObjects();
  page.run("zolVars._zolAsync=false;");
  page.syncAnswers.push([200, "var done=1;"]);
  page.event("O5");
  assert.equal(page.sent[0].async, false);
  assert.equal(page.run("typeof done"), "number");
});

// A request that waits behind another posts the values its form's fields hold when it leaves the
// queue, not those they held when it was made: what the answer before it did to a field is not
// undone. Field O9 of form O7 holds "typed" when two events are made at once; the first answer runs
// before the second goes.
const waitingValuesCases = [
  {
    name: "the answer added a line to the field and confirmed it",
    answer: 'O9.v+="\\nline 1";_rsov_(O9,1);_sfv_(O9,1);',
    posted: {},
  },
  { name: "the answer set the field", answer: '_rsov_(O9,1);_sfv_(O9,1,"set");', posted: {} },
  {
    name: "the user typed while it waited: the new text with the next number",
    typed: "typed more",
    answer: "_rsov_(O9,1);",
    posted: { O9: { submit: 2, text: "typed more" } },
  },
  { name: "nothing confirmed: the same submission again", answer: "", posted: { O9: { submit: 1, text: "typed" } } },
  {
    name: "the user typed a line while it was out and the answer added one: the whole text goes next",
    typed: "typed\nwhile waiting",
    input: "while",
    answer: 'O9.v+="\\nline 1";_rsov_(O9,1);_sfv_(O9,1);',
    posted: { O9: { submit: 2, text: "typed\nwhile waiting\nline 1" } },
  },
  {
    name: "the user typed before the requests were made and the answer added a line: confirmed as before",
    input: "before",
    answer: 'O9.v+="\\nline 1";_rsov_(O9,1);_sfv_(O9,1);',
    posted: {},
  },
  {
    name: "the user typed while it was out and the answer set the field: the server's text stands",
    typed: "typed more",
    input: "while",
    answer: '_rsov_(O9,1);_sfv_(O9,1,"set");',
    posted: {},
  },
  {
    name: "made by ajaxRequest",
    make: 'ajaxRequest(O5,"tap")',
    answer: 'O9.v+="\\nline 1";_rsov_(O9,1);_sfv_(O9,1);',
    posted: {},
  },
  {
    name: "a published method",
    make: 'Ext.xReq("/m/Published","a=1"+_gv_(O7),O5,"Published")',
    answer: '_rsov_(O9,1);_sfv_(O9,1,"set");',
    posted: {},
  },
];

// A page whose form O7 (scope MainForm) holds the field O9 and the control O5. The page's input
// events reach the listeners in document.listeners; the component that owns an element is the
// element's "cmp", and O9's input element belongs to a component inside O9's element (as in a
// modern field).
function pageWithForm() {
  const page = pageWithObjects({
    before: `
      document={listeners:{},addEventListener:function(t,f){(this.listeners[t]=this.listeners[t]||[]).push(f)}};
      Ext.ComponentManager={fromElement:function(el){return el&&el.cmp||null}};
    `,
  });
  page.run(`
    function Field(v){this.isFormField=true;this.v=v;}
    Field.prototype.getValue=function(){return this.v};
    Field.prototype.setValue=function(v){this.v=v};
    _cdo_("MainForm");MainForm.form=O7={nm:"O7"};_cdo_(null,O7,"form",MainForm);
    O9=new Field("");O9.nm="O9";_cdo_("Edit1",O9,null,MainForm);_cdo_("Button1",O5,null,MainForm);
    O9.inputEl={cmp:{el:{dom:{parentNode:{cmp:O9}}}}};
  `);
  // The user's input in O9.
  page.input = () =>
    page.run('(document.listeners.input||[]).forEach(function(f){f({target:O9.inputEl,isTrusted:true})})');
  return page;
}

function postedOf(xhr) {
  const fp = xhr.keys._fp_;
  return fp === undefined ? {} : readPosted(fp);
}

for (const c of waitingValuesCases) {
  test(`field values when the request goes: ${c.name}`, () => {
    const page = pageWithForm();
    page.run('O9.v="typed";');
    if (c.input === "before") page.input();
    const make = c.make ?? 'Ext.xR("this=O5"+_gv_(O7),O5,"tap")';
    page.run(make);
    page.run(make);
    page.advance();
    assert.equal(page.sent.length, 1, "one in flight");
    if (c.typed) page.run(`O9.v=${JSON.stringify(c.typed)};`);
    if (c.input === "while") page.input();
    page.last().respond(200, c.answer);
    page.advance();
    assert.equal(page.sent.length, 2);
    assert.deepEqual(postedOf(page.sent[0]), { O9: { submit: 1, text: "typed" } });
    assert.deepEqual(postedOf(page.sent[1]), c.posted);
    assert.equal(page.sent[1].keys._S_ID, "S1");
  });
}

test("field values when the request goes: a resend carries the values of its first send", () => {
  const page = pageWithForm();
  page.run('O9.v="typed";');
  page.run('Ext.xR("this=O5"+_gv_(O7),O5,"tap")');
  page.advance();
  page.run('O9.v="later";');
  page.last().respond(401, "");
  page.settle();
  assert.equal(page.sent.length, 2);
  assert.equal(page.sent[1].body, page.sent[0].body);
});

test("field values when the request goes: a request made without them stays as written", async () => {
  const page = pageWithForm();
  page.run('O9.v="typed";_gv_(O7);');
  // The form's parameters not used by the statement that took them belong to no later request.
  await new Promise((resolve) => setImmediate(resolve));
  page.run('Ext.xR("this=O5&"+_S_ID,O5,"tap")');
  page.advance();
  assert.deepEqual(Object.keys(page.last().bodyKeys), ["IsEvent", "Obj", "Evt", "this"]);
});

test("answers run in global scope: var, function and delete act on the page", () => {
  const page = pageWithObjects();
  page.run("gone=1;");
  page.event("O5");
  page.advance();
  page.last().respond(200, "var zz=5;function ff(){return 7}delete gone;");
  assert.equal(page.run("zz+ff()"), 12);
  assert.equal(page.run("typeof gone"), "undefined");
});

const scriptErrorCases = [
  { name: "shown", show: true, alerts: 1, logs: 0 },
  { name: "logged", show: false, alerts: 0, logs: 1 },
];

for (const c of scriptErrorCases) {
  test(`a failing answer is ${c.name} and the queue goes on`, () => {
    const page = pageWithObjects();
    page.run(`_showAjaxErr=${c.show};`);
    page.event("O5");
    page.event("O6");
    page.advance();
    page.last().respond(200, "nosuchfunction();");
    page.advance();
    assert.equal(page.alerts.length, c.alerts);
    assert.equal(page.logs.length, c.logs);
    assert.equal(page.last().keys.Obj, "O6");
  });
}

test("failure message: a shown one is not stacked", () => {
  const page = pageWithObjects();
  page.run("_ajxflerr='x';closers=[];Ext.Msg={alert:function(t,m,fn){closers.push(fn)}};");
  page.run('ajaxRequest(O5,"a",{notSeq:1});ajaxRequest(O5,"b",{notSeq:1});');
  page.sent[0].respond(500, "");
  page.sent[1].respond(500, "");
  assert.equal(page.run("closers.length"), 1);
  page.run("closers[0]()");
  page.run('ajaxRequest(O5,"c",{notSeq:1});');
  page.sent[2].respond(500, "");
  assert.equal(page.run("closers.length"), 2);
});

test("failure message: a box that cannot show gives the page's alert, and the road goes on", () => {
  const page = pageWithObjects();
  page.run("_ajxflerr='failed';Ext.Msg={alert:function(){throw new TypeError('no box')}};");
  page.event("O5");
  page.event("O6");
  page.advance();
  page.last().respond(413, "", "Content Too Large");
  page.settle();
  assert.deepEqual(page.alerts.map(String), ["failed (413 Content Too Large)"]);
  assert.equal(page.run("_ajxerr"), false);
  // The refused number went again as a filler, and the next one followed its answer.
  page.last().respond(200, "");
  page.settle();
  assert.deepEqual(
    page.sent.map((x) => [x.urlKeys._seq_, x.keys.Obj ?? null, x.urlKeys._fs_ ?? null]),
    [["0", "O5", null], ["0", null, "413"], ["1", "O6", null]],
  );
  // A later failure shows again.
  page.last().respond(500, "");
  page.settle();
  assert.equal(page.alerts.length, 2);
});

test("wait mask of an object: shown while its event is under way", () => {
  const page = pageWithObjects();
  page.run("O5.zolMask={ldMask:true};");
  page.event("O5");
  assert.equal(page.run("O5._zolMaskCount"), 1);
  page.advance();
  page.last().respond(200, "");
  assert.equal(page.run("O5._zolMaskCount"), 0);
});

test("wait mask of an object over another: the message is the object's own", () => {
  const page = pageWithObjects();
  page.run('shown=[];zolRt.showMask=function(o,m){shown.push(o.nm+":"+m)};zolRt.hideMask=function(){};');
  page.run('O5.zolMask={ldMask:true,maskMsg:"Wait",maskUseMsg:true,targetObj:O6};');
  page.event("O5");
  page.advance();
  page.last().respond(200, "");
  page.run('O5.zolMask.maskUseMsg=false;O6.zolMask={maskMsg:"Own"};');
  page.event("O5");
  page.advance();
  page.last().respond(200, "");
  assert.equal(page.run("shown.join('|')"), "O6:Wait|O6:");
});

test("ajaxRequest: object values are encoded, arrays are taken as written", () => {
  const page = pageWithObjects();
  page.run('ajaxRequest(O5,"vpsize",{width:320,height:480,t:"a&b"});ajaxRequest(O5,"resize",["w=1","h=2"]);');
  page.advance();
  let keys = page.last().keys;
  assert.deepEqual([keys.Evt, keys.width, keys.height, keys.t, keys._S_ID], ["vpsize", "320", "480", "a%26b", "S1"]);
  page.last().respond(200, "");
  page.advance();
  keys = page.last().keys;
  assert.deepEqual([keys.Evt, keys.w, keys.h], ["resize", "1", "2"]);
});

test("ajaxRequestNoParams: a sequenced event with only the session key", () => {
  const page = pageWithObjects();
  page.run('ajaxRequestNoParams(O6,"_dummy_");');
  page.advance();
  assert.deepEqual(Object.keys(page.last().urlKeys), ["_S_ID", "_seq_"]);
  assert.deepEqual(Object.keys(page.last().bodyKeys), ["IsEvent", "Obj", "Evt"]);
});

const unloadCases = [
  { name: "posts bclose of the main form once", setup: "zolVars._mFrm_=O6;", beacons: 1 },
  { name: "nothing without a main form", setup: "", beacons: 0 },
  { name: "nothing after the session ended", setup: "zolVars._mFrm_=O6;_clat_();", beacons: 0 },
];

for (const c of unloadCases) {
  test(`_cunld_: ${c.name}`, () => {
    const page = pageWithObjects();
    page.run("beacons=[];navigator={sendBeacon:function(u){beacons.push(u);return true}};");
    page.run("stopped=0;zolVars._timers.T1={zolStop:function(){stopped++}};");
    page.run(c.setup);
    page.run("_cunld_();_cunld_();");
    const beacons = page.run("beacons");
    assert.equal(beacons.length, c.beacons);
    if (c.beacons) {
      assert.match(beacons[0], /^\/m\/HandleEvent\?IsEvent=1&Obj=O6&Evt=bclose&_S_ID=S1$/);
    }
    assert.ok(page.run("stopped") >= 1, "timers stop");
  });
}

test("_clat_: timers stop and late answers are ignored", () => {
  const page = pageWithObjects();
  page.run("stopped=0;zolVars._timers.T1={zolStop:function(){stopped++}};zolVars._timers.T2=null;");
  page.event("O5");
  page.advance();
  const xhr = page.last();
  page.run("_clat_();");
  xhr.respond(200, count);
  assert.equal(page.run("hits"), 0);
  assert.equal(page.run("stopped"), 1);
  page.event("O6");
  page.settle();
  assert.equal(page.sent.length, 1);
});

// A front server keeps a session on its node by the session key in the URL alone: every request
// the page sends carries it there once, and never in its body.
const sessionKeyCases = [
  { name: "Ext.xR with the form's values", code: 'Ext.xR("this=O5"+_gv_(null),O5,"tap")' },
  { name: "Ext.xR with the key in the server's text", code: 'Ext.xR("this=O5&"+_S_ID,O5,"tap")' },
  { name: "Ext.xR, synchronous", code: 'Ext.xR("this=O5",O5,"tap",false)' },
  { name: "Ext.xReq to another URL", code: 'Ext.xReq("/m/Published?x=1","a=1",O5,"Published")' },
  { name: "ajaxRequest", code: 'ajaxRequest(O5,"vpsize",{width:320})' },
  { name: "ajaxRequest outside the order", code: 'ajaxRequest(O5,"timer",{idle:1,notSeq:1})' },
  { name: "ajaxRequestNoParams", code: 'ajaxRequestNoParams(O5,"_dummy_")' },
  { name: "a resend after 503", code: 'Ext.xR("this=O5",O5,"tap")', answers: [503, 200] },
  { name: "a resend after no answer", code: 'Ext.xR("this=O5",O5,"tap")', answers: ["fail", 200] },
  { name: "bclose by beacon", code: 'zolVars._mFrm_=O6;_cunld_()', beacon: true },
  { name: "bclose without beacons", code: 'zolVars._mFrm_=O6;navigator={};_cunld_()' },
];

for (const c of sessionKeyCases) {
  test(`session key in the URL query: ${c.name}`, () => {
    const page = pageWithObjects({ sessionId: "Ab1_2" });
    page.run("beacons=[];navigator={sendBeacon:function(u,b){beacons.push([u,b]);return true}};");
    page.run(c.code);
    page.advance();
    for (const answer of c.answers ?? []) {
      if (answer === "fail") page.last().fail();
      else page.last().respond(answer, "");
      page.settle();
    }
    const sent = page.sent.map((xhr) => [xhr.url, xhr.body]);
    const beacons = page.run("beacons").map(([u, b]) => [u, b]);
    assert.equal(beacons.length, c.beacon ? 1 : 0);
    const all = [...sent, ...beacons];
    assert.equal(all.length, (c.answers?.length ?? 0) || 1);
    for (const [url, body] of all) {
      const query = url.slice(url.indexOf("?") + 1).split("&");
      assert.deepEqual(query.filter((p) => p.startsWith("_S_ID=")), ["_S_ID=Ab1_2"], url);
      assert.ok(!/(^|&)_S_ID=/.test(body ?? ""), `no session key in the body: ${body}`);
    }
  });
}

// Where each key of a request travels: the URL keeps what routes and orders it, the form-encoded
// body carries the rest as the page wrote it. A field with the value is posted with the form O7.
const longText = "長".repeat(35000); // about 100 kB once encoded, twice over in "_fp_"
const placementCases = [
  {
    name: "an event with the form's posted values",
    code: 'Ext.xR("this=O5"+_gv_(O7),O5,"tap")',
    value: "a&b=c%d+e 漢字 😀",
    url: ["_S_ID", "_seq_"],
    body: ["IsEvent", "Obj", "Evt", "this", "_fp_"],
  },
  {
    name: "a long text: the URL stays short",
    code: 'Ext.xR("this=O5"+_gv_(O7),O5,"tap")',
    value: longText,
    url: ["_S_ID", "_seq_"],
    body: ["IsEvent", "Obj", "Evt", "this", "_fp_"],
  },
  {
    name: "the session key written by the server",
    code: 'Ext.xR("this=O5&"+_S_ID,O5,"tap")',
    url: ["_S_ID", "_seq_"],
    body: ["IsEvent", "Obj", "Evt", "this"],
  },
  {
    name: "a resend: the failure report and the queue state join the URL, the body is the same",
    setup: "zolSyncObj.fModeAdvLog=true;zolSyncObj.base64=true;",
    code: 'Ext.xR("this=O5&"+_S_ID,O5,"tap")',
    answers: [401],
    url: ["_S_ID", "_seq_", "_f_", "_fs_", "_fst_", "_ft_", "_qf_", "_qa_", "_qr_", "_qs_", "base64"],
    body: ["IsEvent", "Obj", "Evt", "this"],
  },
  {
    name: "outside the order: no number",
    code: 'ajaxRequest(O5,"timer",{idle:1,notSeq:1})',
    url: ["_S_ID"],
    body: ["IsEvent", "Obj", "Evt", "idle"],
  },
  {
    name: "a published method: the URL's own query stays",
    code: 'Ext.xReq("/m/Published?x=1","a=1&b=%26",O5,"Published")',
    url: ["x", "_S_ID", "_seq_"],
    body: ["a", "b"],
  },
  {
    name: "the filler after 413: only the URL's keys, no body",
    code: 'Ext.xR("this=O5"+_gv_(O7),O5,"tap")',
    value: "x",
    answers: [413],
    url: ["_S_ID", "_seq_", "_f_", "_fs_", "_fst_", "_ft_"],
    body: [],
  },
];

for (const c of placementCases) {
  test(`URL or body: ${c.name}`, () => {
    const page = pageWithObjects();
    page.run('function Field(v){this.isFormField=true;this.v=v;}Field.prototype.getValue=function(){return this.v};');
    page.run('_cdo_("MainForm");O7={nm:"O7"};_cdo_(null,O7,"form",MainForm);O9=new Field("");O9.nm="O9";_cdo_("Edit1",O9,null,MainForm);');
    if (c.value !== undefined) page.run(`O9.v=${JSON.stringify(c.value)};`);
    if (c.setup) page.run(c.setup);
    page.run("queued=[];(function(r){zolRt.request=function(o){queued.push(o.params);return r(o)}})(zolRt.request);");
    page.run(c.code);
    const written = page.run("queued[0]");
    page.advance();
    const first = page.last();
    for (const status of c.answers ?? []) {
      page.last().respond(status, "");
      page.settle();
    }
    const xhr = page.last();
    assert.equal(xhr.method, "POST");
    assert.deepEqual(Object.keys(xhr.urlKeys), c.url, xhr.url);
    assert.deepEqual(Object.keys(xhr.bodyKeys), c.body);
    assert.equal(xhr.headers["Content-Type"], c.body.length ? "application/x-www-form-urlencoded; charset=UTF-8" : undefined);
    if (!c.body.length) assert.ok(!xhr.body, "no body");
    assert.ok(xhr.url.length < 300, `short URL: ${xhr.url.length}`);
    if (c.answers?.[0] === 401) assert.equal(xhr.body, first.body, "the resend's body is the first one's");
    // The body is the text the page wrote, as it was written (the session key aside).
    if (c.body.length) assert.equal(xhr.body, written.split("&").filter((p) => p && !p.startsWith("_S_ID=")).join("&"));
    if (c.value !== undefined && c.body.includes("_fp_")) assert.equal(readPosted(xhr.bodyKeys._fp_).O9.text, c.value);
  });
}

// A request the HTTP layer refuses (body, request line or header fields too large) never reached
// the session: it is reported, and its number goes again as a filler without the event, so that
// later numbers do not wait for it. The first event O5 gets the answers in turn; O6 waits behind.
const refusedCases = [
  {
    name: "413: reported, the filler's answer runs, the next number goes",
    answers: [[413, "", "Payload Too Large"], [200, count]],
    sends: [["0", "O5", null], ["0", null, "413"], ["1", "O6", null]],
    alerts: 1,
    hits: 1,
  },
  { name: "414", answers: [[414, ""], [200, ""]], sends: [["0", "O5", null], ["0", null, "414"], ["1", "O6", null]], alerts: 1, hits: 0 },
  { name: "431", answers: [[431, ""], [200, ""]], sends: [["0", "O5", null], ["0", null, "431"], ["1", "O6", null]], alerts: 1, hits: 0 },
  {
    name: "the filler refused as well: the number is given up, no third try, one report",
    answers: [[413, ""], [413, ""]],
    sends: [["0", "O5", null], ["0", null, "413"], ["1", "O6", null]],
    alerts: 1,
    hits: 0,
  },
  {
    name: "the filler too early: it goes again as a filler",
    answers: [[413, ""], [401, ""], [200, count]],
    sends: [["0", "O5", null], ["0", null, "413"], ["0", null, "401"], ["1", "O6", null]],
    alerts: 1,
    hits: 1,
  },
  {
    name: "a second refusal before anything went through is not reported again",
    answers: [[413, ""], [200, ""], [413, ""], [200, ""]],
    sends: [["0", "O5", null], ["0", null, "413"], ["1", "O6", null], ["1", null, "413"]],
    alerts: 1,
    hits: 0,
  },
  {
    name: "a refusal after an event went through is reported again",
    third: true,
    answers: [[413, ""], [200, ""], [200, ""], [413, ""], [200, ""]],
    sends: [["0", "O5", null], ["0", null, "413"], ["1", "O6", null], ["2", "O5", null], ["2", null, "413"]],
    alerts: 2,
    hits: 0,
  },
  {
    name: "other statuses keep their meaning: 400 is reported, no filler",
    answers: [[400, ""]],
    sends: [["0", "O5", null], ["1", "O6", null]],
    alerts: 1,
    hits: 0,
  },
];

for (const c of refusedCases) {
  test(`refused by the HTTP layer: ${c.name}`, () => {
    const page = pageWithObjects();
    page.run("_ajxflerr='failed';");
    page.event("O5");
    page.event("O6");
    if (c.third) page.event("O5");
    page.advance();
    for (const [status, text, statusText] of c.answers) {
      page.last().respond(status, text, statusText);
      page.settle();
    }
    const sends = page.sent.map((x) => [x.urlKeys._seq_, x.keys.Obj ?? null, x.urlKeys._fs_ ?? null]);
    assert.deepEqual(sends, c.sends);
    for (const x of page.sent.filter((x) => x.urlKeys._fs_)) {
      assert.equal(x.urlKeys._f_, "1");
      assert.ok(!x.body, "a filler has no body");
    }
    assert.equal(page.alerts.length, c.alerts);
    assert.equal(page.run("hits"), c.hits);
  });
}

test("refused by the HTTP layer: outside the order there is no number to fill; reported once", () => {
  const page = pageWithObjects();
  for (let i = 0; i < 2; i++) {
    page.run('ajaxRequest(O5,"timer",{idle:1,notSeq:1});');
    page.last().respond(413, "");
    page.settle();
  }
  assert.equal(page.sent.length, 2);
  assert.equal(page.alerts.length, 1);
});

test("refused by the HTTP layer: a synchronous request fills its number before Ext.xR returns", () => {
  const page = pageWithObjects();
  page.run("zolVars._zolAsync=false;");
  page.syncAnswers.push([413, ""], [200, "var done=1;"]);
  page.event("O5");
  assert.deepEqual(page.sent.map((x) => [x.urlKeys._seq_, x.urlKeys._fs_, x.body ?? null]).slice(1), [["0", "413", null]]);
  assert.equal(page.run("typeof done"), "number");
});

test("refused by the HTTP layer: the report names the status, other failures keep the plain text", () => {
  for (const [status, statusText, expected] of [
    [413, "Content Too Large", "failed (413 Content Too Large)"],
    [431, "Request Header Fields Too Large", "failed (431 Request Header Fields Too Large)"],
    [400, "Bad Request", "failed"],
  ]) {
    const page = pageWithObjects();
    page.run("_ajxflerr='failed';");
    page.event("O5");
    page.advance();
    page.last().respond(status, "", statusText);
    page.settle();
    assert.equal(String(page.alerts[0]), expected, `status ${status}`);
  }
});
