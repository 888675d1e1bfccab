// Loads the framework's common browser scripts into a fresh context with a small stand-in for
// Ext JS, a manual clock and a scripted XMLHttpRequest, so that the request protocol can be driven
// step by step without a browser.
import fs from "node:fs";
import path from "node:path";
import vm from "node:vm";
import { fileURLToPath } from "node:url";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");

export const scripts = {
  common: path.join(root, "web/zol/ext-zolcommon-min.js"),
  sync: path.join(root, "web/zol/ext-sync-min.js"),
  classic: path.join(root, "web/zol/ext-zolgui-min.js"),
};

// What the classic toolkit's file needs of Ext JS while it loads: the prototypes it extends, and a
// JSON store whose constructor and "add" the file wraps (each notes what it was given).
export const classicStandIn = `
  Ext.apply = function (o, c) { if (o && c) for (var k in c) o[k] = c[k]; return o; };
  Ext.define = function () {};
  Ext.Component = function () {};
  Ext.form = { field: { Text: function () {}, HtmlEditor: function () {} } };
  Ext.grid = { Panel: function () {} };
  Ext.window = { MessageBox: function () {} };
  // As Ext JS does, the class function runs the prototype's constructor.
  Ext.data = { JsonStore: function () { this.constructor.apply(this, arguments); } };
  Ext.data.JsonStore.prototype.constructor = function (config) { this.config = config; this.added = []; };
  Ext.data.JsonStore.prototype.add = function () {
    for (var i = 0; i < arguments.length; i++) this.added.push(arguments[i]);
  };
`;

// The keys of a "name=value&..." text in their order, each name's first value, not decoded.
export function splitKeys(text) {
  const keys = {};
  for (const part of text ? text.split("&") : []) {
    if (!part) continue;
    const eq = part.indexOf("=");
    const name = eq < 0 ? part : part.slice(0, eq);
    if (!(name in keys)) keys[name] = eq < 0 ? "" : part.slice(eq + 1);
  }
  return keys;
}

// How the session reads "_fp_": the whole text percent-decoded once, split at every "&" into
// name=value, each value percent-decoded as UTF-8; a compound value is char 2, hexadecimal submit
// number, char 2, state, char 2, text.
export function readPosted(fp) {
  const out = {};
  for (const entry of decodeURIComponent(fp).split("&")) {
    const eq = entry.indexOf("=");
    const value = decodeURIComponent(entry.slice(eq + 1));
    const m = /^\x02([0-9a-f]+)\x02([^\x02]*)\x02([\s\S]*)$/.exec(value);
    if (!m) throw new Error(`no compound value in ${entry}`);
    out[entry.slice(0, eq)] = { submit: parseInt(m[1], 16), text: m[3] };
  }
  return out;
}

// A request the page sent: the keys of its URL and of its form-encoded body, and a way to answer it.
class FakeXhr {
  constructor(page) {
    this.page = page;
    this.headers = {};
    this.status = 0;
    this.statusText = "";
    this.responseText = "";
  }
  open(method, url, async) {
    this.method = method;
    this.url = url;
    this.async = async;
  }
  setRequestHeader(name, value) {
    this.headers[name] = value;
  }
  send(body) {
    this.body = body;
    this.page.sent.push(this);
    if (!this.async) this.page.answerSync(this);
  }
  // The keys of the URL's query.
  get urlKeys() {
    return this.url.indexOf("?") < 0 ? {} : splitKeys(this.url.slice(this.url.indexOf("?") + 1));
  }
  // The keys of the body when it is form-encoded.
  get bodyKeys() {
    const type = this.headers["Content-Type"] ?? "";
    return this.body && type.startsWith("application/x-www-form-urlencoded") ? splitKeys(this.body) : {};
  }
  // The request's keys as the server reads them: the query's first, then the body's.
  get keys() {
    return { ...this.bodyKeys, ...this.urlKeys };
  }
  respond(status, text = "", statusText = "") {
    this.status = status;
    this.responseText = text;
    this.statusText = statusText;
    this.onload();
  }
  fail() {
    this.status = 0;
    this.onerror();
  }
  timeOut() {
    this.ontimeout();
  }
}

export function makePage({ sessionId = "S1", appUri = "/m/HandleEvent", loadScripts = ["common", "sync"], before = "" } = {}) {
  const page = {
    sent: [],
    alerts: [],
    logs: [],
    timers: [],
    now: 0,
    syncAnswers: [],
    answerSync(xhr) {
      const [status, text] = page.syncAnswers.shift() ?? [200, ""];
      xhr.status = status;
      xhr.responseText = text;
    },
  };
  const ctx = {
    console: { log: (m) => page.logs.push(String(m)) },
    alert: (m) => page.alerts.push(String(m)),
    encodeURIComponent,
    decodeURIComponent,
    atob: (s) => Buffer.from(s, "base64").toString("latin1"),
    setTimeout: (fn, ms) => {
      const t = { fn, at: page.now + (ms || 0), id: page.timers.length + 1, live: true };
      page.timers.push(t);
      return t.id;
    },
    clearTimeout: (id) => {
      const t = page.timers.find((x) => x.id === id);
      if (t) t.live = false;
    },
    XMLHttpRequest: function () {
      return new FakeXhr(page);
    },
    location: { pathname: "/m/" },
  };
  ctx.window = ctx;
  vm.createContext(ctx);
  ctx.Ext = {
    appUri,
    globalEval: (code) => vm.runInContext(code, ctx),
    Ajax: { getTimeout: () => 30000 },
  };
  if (before) vm.runInContext(before, ctx);
  for (const name of loadScripts) {
    vm.runInContext(fs.readFileSync(scripts[name], "utf8"), ctx, { filename: scripts[name] });
  }
  if (sessionId !== null) ctx._S_ID = "_S_ID=" + sessionId;

  page.ctx = ctx;
  page.run = (code) => vm.runInContext(code, ctx);
  // Runs every timer that is due up to the given time (or all that are due now), in order.
  page.advance = (ms = 0) => {
    const until = page.now + ms;
    for (;;) {
      const due = page.timers.filter((t) => t.live && t.at <= until).sort((a, b) => a.at - b.at || a.id - b.id);
      if (!due.length) break;
      const t = due[0];
      t.live = false;
      page.now = Math.max(page.now, t.at);
      t.fn();
    }
    page.now = until;
  };
  // Runs timers until nothing more is due, however far ahead (retries grow their delays).
  page.settle = () => {
    for (let i = 0; i < 1000; i++) {
      const next = page.timers.filter((t) => t.live).sort((a, b) => a.at - b.at)[0];
      if (!next) return;
      page.advance(next.at - page.now);
    }
    throw new Error("timers never settle");
  };
  page.last = () => page.sent[page.sent.length - 1];
  return page;
}
