/*
 * ZolGUI browser runtime, request part: loaded on both pages after ext-zolcommon-min.js.
 *
 * Events go to the session as Ajax requests in the order of the user's actions. Each sequenced
 * request carries "_seq_" (hexadecimal, from 0); one is in flight at a time, so the session never
 * sees a gap of our own making. What the session answers decides what happens next:
 *   200            the answer is script (or "___BASE64___" + Base64 of its URL-encoded text): run
 *                  it in global scope, go on with the next request;
 *   401, empty     it came too early: send the same number again with "_f_=1" and the failure
 *                  report after a short, growing delay;
 *   401, "F"       the session gave a missing number up and used this one: send it again (a number
 *                  at or below the last handled one runs), then go on;
 *   503            paused or busy: send the same number again later;
 *   no answer      with recovery on, send the same number again (a cached answer comes back);
 *                  with recovery off, report it and go on (a resend would run the event twice);
 *   413, 414, 431  the HTTP layer refused it before the session saw it: report it (once until a
 *                  request goes through), then send the same number once more without the event
 *                  (see fillNumber);
 *   other          report it once and go on.
 * While sends keep failing, a connection error covers the page; the next success removes it.
 * Requests made with {notSeq:1} carry no number and go at once, beside the queue; one answered 503
 * goes again later as well, unless a request with the same parameters (a timer's next tick) comes
 * first and takes its place.
 * The event of a control that the page has destroyed goes nowhere, also when it was queued while
 * the control still lived.
 *
 * A request is a POST: the URL carries only what routes and orders it (the session key, on which a
 * front server keeps the session on its node, the number, the failure report and the answer's
 * form); the event's parameters, the posted field values among them, travel in the form-encoded
 * body, so the URL stays short whatever the user typed.
 */
(function (g) {
  "use strict";

  var Ext = g.Ext;
  var rt = g.zolRt;

  var so = rt.fillDefaults(g.zolSyncObj || {}, {
    errShow: true,
    errText: "Connection Error",
    errRetryText: "Retrying...",
    errTextColor: "#0055AA",
    errAfterRetry: 1,
    fMode: true,
    fModeAdvLog: false,
    isTouch: false,
    base64: false
  });
  g.zolSyncObj = so;

  if (g._showAjaxErr === undefined) g._showAjaxErr = false;
  if (g._ajxflerr === undefined) g._ajxflerr = "The server cannot be reached.";
  if (g._ajxerr === undefined) g._ajxerr = false;

  var BASE64_MARK = "___BASE64___";
  var MAX_DELAY = 3000;

  var q = {
    nextSeq: 0,
    waiting: [],
    active: null,
    pumpTimer: null,
    leaving: false,
    failures: 0,
    refusalShown: false,
    nFailed: 0,
    nRetried: 0,
    nSent: 0,
    errShown: false
  };
  rt.queue = q;

  // ---- answers

  // The script of a 200 answer: a Base64 answer is decoded first.
  rt.decodeAnswer = function (text) {
    text = text === undefined || text === null ? "" : String(text);
    if (text.indexOf(BASE64_MARK) === 0) {
      var bin = g.atob(text.substr(BASE64_MARK.length));
      return decodeURIComponent(bin);
    }
    return text;
  };

  // Runs an answer in global scope, so that its "var" and function statements act on the page.
  rt.evalAnswer = function (script) {
    if (!script) return;
    if (script.indexOf("@@@") === 0) return; // data for a reader, not script
    try {
      Ext.globalEval(script);
    } catch (e) {
      if (g._showAjaxErr) rt.alert(e && e.message ? e.message : String(e));
      else rt.log(e);
    } finally {
      rt.sweepElements();
    }
  };

  rt.alert = function (text) {
    if (typeof g.alert === "function") g.alert(text);
    else rt.log(text);
  };

  // Success handler of a request: runs the answer.
  g.AjaxSuccess = function (response) {
    if (q.leaving) return;
    rt.evalAnswer(rt.decodeAnswer(response ? response.responseText : ""));
  };

  // Failure handler: shows the page's "unavailable" message once; a shown one is not stacked.
  g.AjaxFailure = function (response) {
    if (q.leaving || g._ajxerr) return;
    g._ajxerr = true;
    var done = function () { g._ajxerr = false; };
    var text = g._ajxflerr;
    // A request the server refused for its size says so: the user can shorten what was typed.
    if (response && REFUSED[response.status]) text += " (" + response.status + " " + (response.statusText || "") + ")";
    if (Ext && Ext.Msg && typeof Ext.Msg.alert === "function") {
      // A box that cannot show must not leave the failure marked as shown (no later failure would
      // show) nor stop the request whose failure this is: the page's own alert stands in.
      try {
        Ext.Msg.alert("", text, done);
        return;
      } catch (err) {
        rt.log(err);
      }
    }
    rt.alert(text);
    done();
  };

  // ---- connection error display

  rt.showConnError = function () {
    if (q.errShown || !so.errShow) return;
    q.errShown = true;
    var d = g.document;
    if (!d || !d.body) return;
    var m = d.createElement("div");
    m.id = "zol-conn-error";
    m.className = "x-zol-conn-error";
    var t = d.createElement("div");
    t.className = "x-zol-conn-error-msg";
    t.style.color = so.errTextColor;
    var a = d.createElement("div");
    a.textContent = so.errText;
    var b = d.createElement("div");
    b.textContent = so.errRetryText;
    t.appendChild(a);
    t.appendChild(b);
    m.appendChild(t);
    d.body.appendChild(m);
  };

  rt.hideConnError = function () {
    if (!q.errShown) return;
    q.errShown = false;
    var d = g.document;
    var m = d && d.getElementById && d.getElementById("zol-conn-error");
    if (m && m.parentNode) m.parentNode.removeChild(m);
  };

  function noteFailure() {
    q.failures++;
    q.nFailed++;
    if (q.failures >= so.errAfterRetry) rt.showConnError();
  }

  function noteSuccess() {
    q.failures = 0;
    rt.hideConnError();
  }

  // ---- sending

  function hasSessionKey(params) {
    return /(^|&)_S_ID=/.test(params);
  }

  // The keys that stay in the URL; every other parameter goes in the body.
  var URL_KEYS = {
    _S_ID: 1, _seq_: 1, _f_: 1, _fs_: 1, _fst_: 1, _ft_: 1, _qf_: 1, _qa_: 1, _qr_: 1, _qs_: 1, base64: 1
  };

  // Splits a ready "name=value&..." text (values already encoded) into the part for the URL and
  // the part for the body, each in its own order.
  rt.splitParams = function (params) {
    var url = [];
    var body = [];
    var parts = params ? String(params).split("&") : [];
    for (var i = 0; i < parts.length; i++) {
      var p = parts[i];
      if (!p) continue;
      var eq = p.indexOf("=");
      var name = eq < 0 ? p : p.substr(0, eq);
      (Object.prototype.hasOwnProperty.call(URL_KEYS, name) ? url : body).push(p);
    }
    return { url: url.join("&"), body: body.join("&") };
  };

  function requestUrl(e, urlParams) {
    var p = urlParams;
    if (e.seq >= 0) p += "&_seq_=" + e.seq.toString(16);
    if (e.report) {
      p += "&_f_=1&_fs_=" + e.report.status + "&_fst_=" + encodeURIComponent(e.report.statusText || "") +
        "&_ft_=" + (e.report.timedOut ? "true" : "false");
      if (so.fModeAdvLog) {
        p += "&_qf_=" + encodeURIComponent(String(q.nFailed)) +
          "&_qa_=" + encodeURIComponent(String(q.active ? 1 : 0)) +
          "&_qr_=" + encodeURIComponent(String(q.nRetried)) +
          "&_qs_=" + encodeURIComponent(String(q.nSent));
      }
    }
    if (so.base64) p += "&base64=1";
    if (p.charAt(0) === "&") p = p.substr(1);
    return e.url + (e.url.indexOf("?") < 0 ? "?" : "&") + p;
  }

  function timeout() {
    var t = Ext && Ext.Ajax && typeof Ext.Ajax.getTimeout === "function" ? Ext.Ajax.getTimeout() : 0;
    return t > 0 ? t : 30000;
  }

  // One HTTP exchange, a POST of body (form-encoded text; empty: none);
  // done(status, text, statusText, timedOut).
  rt.transmit = function (url, body, sync, done) {
    var x = new g.XMLHttpRequest();
    var finished = false;
    function finish(timedOut) {
      if (finished) return;
      finished = true;
      done(timedOut ? 0 : x.status, timedOut ? "" : x.responseText, timedOut ? "timeout" : x.statusText,
        !!timedOut);
    }
    x.open("POST", url, !sync);
    x.setRequestHeader("X-Requested-With", "XMLHttpRequest");
    if (body) x.setRequestHeader("Content-Type", "application/x-www-form-urlencoded; charset=UTF-8");
    if (!sync) {
      x.timeout = timeout();
      x.ontimeout = function () { finish(true); };
      x.onerror = function () { finish(false); };
      x.onabort = function () { finish(false); };
      x.onload = function () { finish(false); };
    }
    try {
      x.send(body || null);
    } catch (err) {
      finish(false);
      return;
    }
    if (sync) finish(false);
  };

  function later(fn, ms) {
    return g.setTimeout(fn, ms);
  }

  function retryDelay(tries) {
    return Math.min(100 * tries * tries, MAX_DELAY);
  }

  function callFailure(e, response) {
    var f = e.scope && typeof e.scope.ajxF === "function" ? e.scope.ajxF : g.AjaxFailure;
    f(response, e);
  }

  function callSuccess(e, response) {
    var f = e.scope && typeof e.scope.ajxS === "function" ? e.scope.ajxS : g.AjaxSuccess;
    f(response, e);
  }

  function unmaskFor(e) {
    if (e.masked) {
      e.masked = false;
      g._hdmask_(e.masked_obj);
    }
  }

  function finishEntry(e) {
    unmaskFor(e);
    if (q.active === e) q.active = null;
    schedulePump(0);
  }

  function resend(e, status, text, statusText, timedOut) {
    e.tries++;
    q.nRetried++;
    e.report = { status: status, statusText: statusText, timedOut: timedOut };
    e.timer = later(function () {
      e.timer = null;
      send(e);
    }, retryDelay(e.tries));
  }

  // Statuses of a request that the HTTP layer refused before it reached the session: the body,
  // the request line or the header fields were too large.
  var REFUSED = { 413: 1, 414: 1, 431: 1 };

  // A refused request's number never reached the session, which would wait for it and then give
  // it up, refusing every later number meanwhile. So the same number goes once more as a filler:
  // only the URL's keys (session, number, failure report), an empty body, no event. The session
  // runs nothing for a request that is no event, answers it, and the queue moves on with no hole
  // in the numbering. The refused event itself is lost (it has been reported). A filler is tiny;
  // should it be refused as well, the number is given up as before, so it cannot loop.
  // A refusal is reported once, until a request goes through again: while a field holds a text
  // too long to post, every event of its form is refused, among them the window's own
  // (de)activation as the report's message opens and closes, and each report would bring the next.
  function reportRefusal(e, response) {
    if (q.refusalShown) return;
    q.refusalShown = true;
    callFailure(e, response);
  }

  function fillNumber(e, status, statusText, timedOut) {
    e.filler = true;
    e.params = rt.splitParams(e.params).url;
    e.report = { status: status, statusText: statusText, timedOut: timedOut };
    q.nRetried++;
    send(e);
  }

  // What the answer to a sequenced request means for the queue.
  function answered(e, status, text, statusText, timedOut) {
    if (q.leaving) return;
    var response = { status: status, responseText: text, statusText: statusText, timedout: timedOut };
    if (status === 200) {
      noteSuccess();
      if (!e.filler) q.refusalShown = false;
      q.active = e; // the answer may queue more requests: they wait until it has run
      callSuccess(e, response);
      finishEntry(e);
      return;
    }
    if (status === 401) {
      if (text === "F") {
        // The number was consumed without running: drop anything older still waiting, and send
        // this request again so that its event is not lost.
        q.waiting = q.waiting.filter(function (w) { return w.seq > e.seq; });
      }
      resend(e, status, text, statusText, timedOut);
      return;
    }
    if (status === 503) {
      noteFailure();
      resend(e, status, text, statusText, timedOut);
      return;
    }
    if (status === 0) {
      noteFailure();
      if (so.fMode) {
        resend(e, status, text, statusText, timedOut);
        return;
      }
      callFailure(e, response);
      finishEntry(e);
      return;
    }
    noteSuccess();
    if (REFUSED[status] && e.filler) {
      finishEntry(e); // reported with the request it stands for
      return;
    }
    if (REFUSED[status]) {
      reportRefusal(e, response);
      fillNumber(e, status, statusText, timedOut);
      return;
    }
    callFailure(e, response);
    finishEntry(e);
  }

  // Requests outside the order that wait to go again after a 503, by the parameters they were
  // made with. A chained timer arms its next tick only in the answer to the last, so a tick lost to
  // a pause would end it for good; a repeating timer's next tick takes the waiting one's place, so
  // a long pause piles nothing up.
  var outsideLater = {};

  function dropOutsideLater(key) {
    var w = outsideLater[key];
    if (!w) return;
    delete outsideLater[key];
    if (w.timer !== null) g.clearTimeout(w.timer);
    w.timer = null;
    unmaskFor(w);
  }

  function sendOutsideLater(e) {
    if (outsideLater[e.key] !== e) dropOutsideLater(e.key);
    e.tries++;
    q.nRetried++;
    outsideLater[e.key] = e;
    e.timer = later(function () {
      e.timer = null;
      if (outsideLater[e.key] === e) delete outsideLater[e.key];
      send(e);
    }, retryDelay(e.tries));
  }

  function send(e) {
    if (q.leaving) return;
    if (typeof g._S_ID !== "string" && !hasSessionKey(e.params)) {
      // The page gave no session: nothing can be posted.
      q.waiting = [];
      if (q.active === e) q.active = null;
      unmaskFor(e);
      rt.showConnError();
      return;
    }
    if (!hasSessionKey(e.params)) e.params += "&" + g._S_ID;
    var parts = rt.splitParams(e.params);
    var url = requestUrl(e, parts.url);
    q.nSent++;
    rt.transmit(url, parts.body, e.sync, function (status, text, statusText, timedOut) {
      if (e.seq < 0) {
        if (q.leaving) return;
        var response = { status: status, responseText: text, statusText: statusText, timedout: timedOut };
        if (status === 503) {
          noteFailure();
          sendOutsideLater(e);
          return;
        }
        unmaskFor(e);
        if (status === 200) {
          noteSuccess();
          q.refusalShown = false;
          callSuccess(e, response);
        } else if (REFUSED[status]) {
          reportRefusal(e, response);
        } else {
          callFailure(e, response);
        }
        return;
      }
      answered(e, status, text, statusText, timedOut);
    });
  }

  // A control the page has destroyed (or is destroying) posts nothing: the session lets it go
  // with its form and would report its event as one of an unknown object.
  function gone(obj) {
    return !!obj && (rt.isDestroyed(obj) || obj.destroying === true);
  }

  // The first waiting request that is still to go: an event whose control the page destroyed
  // while it waited (the answer before it closed the control's form) is dropped. Nothing after it
  // has gone out (one request is in flight at a time, in queue order), so the later requests
  // take its number and the session sees no gap.
  function nextToSend() {
    while (q.waiting.length) {
      var e = q.waiting.shift();
      if (!gone(e.control)) return e;
      unmaskFor(e);
      q.nextSeq--;
      for (var i = 0; i < q.waiting.length; i++) q.waiting[i].seq--;
    }
    return null;
  }

  // A request that carries its form's field values takes them as the fields hold them now: the
  // answers that ran while it waited may have changed fields since it was made.
  function takeCurrentValues(e) {
    var made = e.formParams;
    if (!made) return;
    e.formParams = null;
    var at = e.params.length - made.text.length;
    if (at >= 0 && e.params.substr(at) === made.text) e.params = e.params.substr(0, at) + rt.formParams(made.form);
  }

  function pump() {
    q.pumpTimer = null;
    if (q.leaving || q.active) return;
    var e = nextToSend();
    if (!e) return;
    q.active = e;
    takeCurrentValues(e);
    send(e);
  }

  function schedulePump(ms) {
    if (q.pumpTimer !== null || q.leaving) return;
    q.pumpTimer = later(pump, ms);
  }

  // Queues a request. Requests made while the page starts go on the next tick, once the page's
  // start-up statements have run; a synchronous request goes at once when nothing is in flight.
  // opts.control names the control whose event it is (nothing is posted once the page has
  // destroyed it).
  rt.request = function (opts) {
    var formParams = rt.takeFormParams(opts.params);
    if (q.leaving || gone(opts.control)) return null;
    var scope = opts.obj && opts.obj._zolScope;
    var e = {
      url: opts.url || rt.eventUrl(),
      params: opts.params,
      formParams: formParams,
      sync: !!opts.sync,
      seq: opts.notSeq ? -1 : q.nextSeq++,
      tries: 0,
      report: null,
      scope: scope || null,
      control: opts.control || null,
      masked: false,
      masked_obj: null
    };
    if (opts.maskObj) {
      e.masked = true;
      e.masked_obj = opts.maskObj;
      g._shmask_(opts.maskObj, true, false, opts.maskMsg);
    }
    if (e.seq < 0) {
      e.key = e.params;
      dropOutsideLater(e.key);
      send(e);
      return e;
    }
    q.waiting.push(e);
    if (e.sync && !q.active && q.pumpTimer === null && q.waiting.length === 1) pump();
    else schedulePump(0);
    return e;
  };

  rt.eventUrl = function () {
    if (Ext && Ext.appUri) return Ext.appUri;
    var path = g.location && g.location.pathname ? g.location.pathname : "/";
    return path.substr(0, path.lastIndexOf("/") + 1) + "HandleEvent";
  };

  function eventParams(obj, evt) {
    return "IsEvent=1&Obj=" + encodeURIComponent(obj && obj.nm ? obj.nm : "") + "&Evt=" + encodeURIComponent(evt);
  }

  // The object whose mask covers the page while obj's event is under way, or null.
  function maskFor(obj, evt, force) {
    if (!obj) return null;
    var zm = obj.zolMask;
    var fm = obj.zolFMask;
    if (force || (zm && zm.ldMask) || (fm && fm[evt])) return rt.maskTarget(obj);
    return null;
  }

  // The message of obj's own mask, which may cover another object; undefined leaves the message
  // to the covered object.
  function maskMsgOf(obj) {
    var zm = obj && obj.zolMask;
    if (!zm) return undefined;
    return zm.maskUseMsg === false ? "" : zm.maskMsg;
  }

  function isSync(async) {
    return async === false || zolVarsAsyncOff();
  }

  function zolVarsAsyncOff() {
    return !!g.zolVars && g.zolVars._zolAsync === false;
  }

  // Sends an event of obj with the given parameter text; false when the event is held.
  Ext.xR = function (params, obj, evt, async) {
    var hold = obj && obj.retfalse ? obj.retfalse[evt] : undefined;
    if (evt === "resize" && obj && obj.sizeLocked) return undefined;
    // A close whose hold the session released (set to 0) is the session's own: it closes the
    // window or sheet itself, having decided, and has nothing more to hear about it.
    if (evt === "beforeclose" && hold !== undefined && hold != 1) return undefined;
    var text = eventParams(obj, evt) + (params ? (params.charAt(0) === "&" ? "" : "&") + params : "");
    rt.request({ params: text, obj: obj, control: obj, sync: isSync(async),
      maskObj: maskFor(obj, evt, false), maskMsg: maskMsgOf(obj) });
    return hold == 1 ? false : undefined;
  };

  // Calls a published method of the session at url; not an event.
  Ext.xReq = function (url, params, obj, name, async) {
    rt.request({ url: url, params: params || "", obj: obj, sync: isSync(async) });
  };

  function formOf(obj) {
    var scope = obj && obj._zolScope;
    if (scope && scope.form) return scope.form;
    if (scope && scope.window) {
      var main = g.zolVars && g.zolVars._mFrm_;
      if (main && main._zolScope === scope) return main;
    }
    return null;
  }

  // Parameters of ajaxRequest: an object gives name=encoded(value) pairs (notSeq is an option),
  // an array gives ready "name=value" items.
  rt.extraParams = function (extra) {
    var items = [];
    if (Array.isArray(extra)) {
      items = extra.slice();
    } else if (extra && typeof extra === "object") {
      for (var n in extra) {
        if (!Object.prototype.hasOwnProperty.call(extra, n) || n === "notSeq") continue;
        var v = extra[n];
        items.push(encodeURIComponent(n) + "=" + encodeURIComponent(v === undefined || v === null ? "" : v));
      }
    }
    return items.join("&");
  };

  // Posts event evt of obj; mask=true covers the form during the request.
  g.ajaxRequest = function (obj, evt, extra, unused, mask) {
    var text = eventParams(obj, evt);
    var more = rt.extraParams(extra);
    if (more) text += "&" + more;
    var form = formOf(obj);
    text += form ? g._gv_(form) : (typeof g._S_ID === "string" ? "&" + g._S_ID : "");
    var notSeq = !!(extra && !Array.isArray(extra) && extra.notSeq);
    rt.request({ params: text, obj: obj, control: obj, notSeq: notSeq, sync: zolVarsAsyncOff() && !notSeq,
      maskObj: maskFor(obj, evt, mask === true), maskMsg: maskMsgOf(obj) });
  };

  // A sequenced event with only the session key: brings the browser back to the session at once.
  g.ajaxRequestNoParams = function (obj, evt) {
    var text = eventParams(obj, evt) + (typeof g._S_ID === "string" ? "&" + g._S_ID : "");
    rt.request({ params: text, obj: obj, control: obj });
  };

  // First statement of a termination, restart or redirect answer: nothing more goes out, late
  // answers are ignored, timers stop and masks go.
  g._clat_ = function () {
    q.leaving = true;
    q.waiting = [];
    for (var key in outsideLater) if (Object.prototype.hasOwnProperty.call(outsideLater, key)) dropOutsideLater(key);
    if (q.pumpTimer !== null) {
      g.clearTimeout(q.pumpTimer);
      q.pumpTimer = null;
    }
    rt.stopTimers();
    rt.hideConnError();
  };

  // The window closes: tell the session (event "bclose" of the main form), outside the order.
  g._cunld_ = function () {
    rt.stopTimers();
    if (q.leaving) return;
    var main = g.zolVars && g.zolVars._mFrm_;
    if (!main || !main.nm || typeof g._S_ID !== "string") return;
    q.leaving = true;
    var url = rt.eventUrl();
    url += (url.indexOf("?") < 0 ? "?" : "&") + eventParams(main, "bclose") + "&" + g._S_ID;
    var nav = g.navigator;
    if (nav && typeof nav.sendBeacon === "function" && nav.sendBeacon(url, "")) return;
    rt.transmit(url, "", true, function () {});
  };
})(typeof window !== "undefined" ? window : globalThis);
