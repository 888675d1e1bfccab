/*
 * ZolGUI browser runtime, common part: loaded on the desktop and the mobile page alike, after
 * Ext JS and before ext-sync-min.js. Only Ext API shared by the classic and the modern toolkit is
 * used here; toolkit work (component masks, overrides) lives in ext-zolgui-min.js (classic) and
 * touch-zolgui-min.js (modern).
 *
 * The server writes statements that create browser objects as globals ("O5=new ...;O5.nm="O5";")
 * and registers them with _cdo_ under their form's scope object. The functions below are the
 * services those statements call. Every value a function returns for use inside a request's
 * parameter text is already percent-encoded: the server writes "name=" + expression unencoded and
 * decodes each parameter once.
 */
(function (g) {
  "use strict";

  var Ext = g.Ext;

  // ---- page registry

  // Members of target that the page did not set yet take their defaults.
  function fillDefaults(target, defaults) {
    for (var k in defaults) {
      if (!Object.prototype.hasOwnProperty.call(target, k)) target[k] = defaults[k];
    }
    return target;
  }

  var zolVars = fillDefaults(g.zolVars || {}, {
    _mFrm_: null,
    _timers: {},
    _vport: null,
    _loginFrm: null,
    gNavigate: null,
    mKeys: null,
    _extVer: "",
    _zolAsync: true,
    _maskScrollable: false,
    fModernToolkitBig: false
  });
  g.zolVars = zolVars;

  // ---- small helpers shared with the other framework scripts (namespace "zolRt")

  var rt = g.zolRt || {};
  g.zolRt = rt;
  rt.fillDefaults = fillDefaults;
  rt.scopes = rt.scopes || [];

  function pad(n, width) {
    var s = String(n);
    while (s.length < width) s = "0" + s;
    return s;
  }

  // A date as 14 digits "yyyymmddhhnnss" in local time.
  rt.dateDigits = function (d) {
    return pad(d.getFullYear(), 4) + pad(d.getMonth() + 1, 2) + pad(d.getDate(), 2) +
      pad(d.getHours(), 2) + pad(d.getMinutes(), 2) + pad(d.getSeconds(), 2);
  };

  // A value as the server's variant reader takes it, not yet percent-encoded.
  rt.valueText = function (v) {
    if (v === null || v === undefined) return "";
    if (typeof v === "boolean") return "\x03b\x03" + (v ? "true" : "false");
    if (v instanceof Date || Object.prototype.toString.call(v) === "[object Date]") {
      return isNaN(v.getTime()) ? "" : "\x03d\x03" + rt.dateDigits(v);
    }
    return String(v);
  };

  // The element that carries a component's DOM (modern: element, classic: el), as a DOM node.
  rt.domOf = function (obj) {
    if (!obj) return null;
    if (obj.nodeType) return obj;
    var el = obj.element || obj.el || (obj.getEl && obj.getEl());
    if (el && el.dom) return el.dom;
    return el && el.nodeType ? el : null;
  };

  rt.isDestroyed = function (obj) {
    return !obj || obj.destroyed === true || obj.isDestroyed === true;
  };

  // ---- browser objects and their forms

  // _cdo_(F): creates the scope object of a form or frame.
  // _cdo_(Q, J, K, F[, fn]): registers object J under scope F: by control name Q (the control's
  // main object when K is null), or by key K alone; a sub-object of a control (Q and K) goes to a
  // side table so that no Ext property of the main object is overwritten. fn runs with J.
  g._cdo_ = function (q, j, key, scope, fn) {
    if (arguments.length <= 1) {
      var s = { _zolName: q, _zolObjs: [], _zolSub: {} };
      var old = g[q];
      var at = old ? rt.scopes.indexOf(old) : -1;
      if (at >= 0) rt.scopes.splice(at, 1);
      rt.scopes.push(s);
      g[q] = s;
      return s;
    }
    if (!j) return undefined;
    if (scope) {
      if (!scope._zolObjs) scope._zolObjs = [];
      if (!scope._zolSub) scope._zolSub = {};
      if (given(q)) {
        if (given(key)) (scope._zolSub[q] = scope._zolSub[q] || {})[key] = j;
        else scope[q] = j;
      } else if (given(key)) {
        scope[key] = j;
      } else {
        scope._zolMain = j;
      }
      if (scope._zolObjs.indexOf(j) < 0) scope._zolObjs.push(j);
    }
    try {
      // Not enumerable: a data object's destruction empties its enumerable members at once, and
      // the scope must still find the object among its own when the page forgets it.
      Object.defineProperty(j, "_zolScope", { value: scope || null, writable: true, configurable: true });
      j._zolCtl = q === undefined ? null : q;
      j._zolKey = key === undefined ? null : key;
      if (rt.isField(j) && j._zolConf === undefined) j._zolConf = rt.fieldText(j);
    } catch (e) { /* objects that take no members */ }
    if (typeof fn === "function") fn.call(j, j);
    return j;
  };

  function given(v) {
    return v !== null && v !== undefined && v !== "";
  }

  // The object registered under scope F by control name Q (null: the form itself) and key K
  // (null: the main object).
  rt.registered = function (scope, q, key) {
    if (!scope) return null;
    if (!given(q)) return given(key) ? scope[key] || null : scope._zolMain || null;
    if (!given(key)) return scope[q] || null;
    return (scope._zolSub[q] && scope._zolSub[q][key]) || null;
  };

  // Attaches client event code to a registered object: _coe_ for a toolkit event, _coxe_ for an
  // event the framework fires.
  function attachClientEvent(scope, q, key, evt, fn) {
    var obj = rt.registered(scope, q, key);
    if (obj && typeof obj.on === "function" && typeof fn === "function") obj.on(evt, fn);
  }
  g._coe_ = attachClientEvent;
  g._coxe_ = attachClientEvent;

  rt.unregister = function (obj) {
    var scope = obj && obj._zolScope;
    if (!scope) return;
    var list = scope._zolObjs;
    var i = list ? list.indexOf(obj) : -1;
    if (i >= 0) list.splice(i, 1);
    for (var name in scope) {
      if (scope[name] === obj) delete scope[name];
    }
    for (var ctl in scope._zolSub) {
      for (var sub in scope._zolSub[ctl]) {
        if (scope._zolSub[ctl][sub] === obj) delete scope._zolSub[ctl][sub];
      }
    }
    obj._zolScope = null;
  };

  // The page lets go of a global name: a page open all day must not keep one for every object
  // it ever had.
  function dropGlobal(name) {
    if (!Object.prototype.hasOwnProperty.call(g, name)) return;
    try {
      delete g[name];
    } catch (e) { /* a name declared with var stays; its value goes */ }
    if (Object.prototype.hasOwnProperty.call(g, name)) g[name] = undefined;
  }

  // A scope that lost its last object goes from the page, unless its name already stands for a
  // newer scope (the form opened again in the same answer).
  function dropScope(scope) {
    var at = rt.scopes.indexOf(scope);
    if (at >= 0) rt.scopes.splice(at, 1);
    if (scope._zolName && g[scope._zolName] === scope) dropGlobal(scope._zolName);
  }

  // The page's own references to an object that goes.
  function forgetReferences(obj) {
    for (var k in zolVars) {
      if (Object.prototype.hasOwnProperty.call(zolVars, k) && zolVars[k] === obj) zolVars[k] = null;
    }
    var timers = zolVars._timers;
    if (timers && obj.nm && Object.prototype.hasOwnProperty.call(timers, obj.nm) &&
      (timers[obj.nm] === obj || timers[obj.nm] === null)) delete timers[obj.nm];
    if (rt.lastFormParams && rt.lastFormParams.form === obj) rt.lastFormParams = null;
  }

  function destroyObject(obj) {
    if (!obj || typeof obj !== "object" && typeof obj !== "function") return;
    rt.unregister(obj);
    if (typeof obj.destroy === "function" && !rt.isDestroyed(obj)) {
      try { obj.destroy(); } catch (e) { rt.log(e); }
    }
    forgetReferences(obj);
    if (obj.nm && g[obj.nm] === obj) dropGlobal(obj.nm);
  }

  // Destroys the object and forgets it.
  g.zolDelete = function (obj) {
    destroyObject(obj);
  };

  // The server let go of the objects of these names (their proxies went with a form, a control or
  // a row): the page forgets the names, the objects' places in their scopes and the scope that is
  // left without any object. What the objects are is no longer the page's business: a component
  // was destroyed with its container, and one still in use lives on through whoever uses it.
  g.zolForget = function () {
    var left = [];
    var destroyedAny = false;
    for (var i = 0; i < arguments.length; i++) {
      var name = arguments[i];
      var obj = Object.prototype.hasOwnProperty.call(g, name) ? g[name] : undefined;
      if (obj && (typeof obj === "object" || typeof obj === "function")) {
        if (obj.isComponent && rt.isDestroyed(obj)) destroyedAny = true;
        var scope = obj._zolScope;
        if (scope && left.indexOf(scope) < 0) left.push(scope);
        rt.unregister(obj);
        forgetReferences(obj);
      } else if (zolVars._timers && zolVars._timers[name] === null) {
        delete zolVars._timers[name];
      }
      dropGlobal(name);
    }
    for (var j = 0; j < left.length; j++) {
      if (!left[j]._zolObjs || !left[j]._zolObjs.length) dropScope(left[j]);
    }
    if (destroyedAny) rt.elementsLeft = true;
  };

  // Elements that destroyed components and removed grid rows leave in Ext JS's cache (a mask's
  // message, a scroller's spacer, the rows themselves) go once the answer that removed them has
  // run, rather than at the toolkit's next timed sweep: a program that rolls rows quickly would
  // pile them up meanwhile. Only where the toolkit sweeps on its own: elsewhere an element outside
  // the document may belong to a live component.
  rt.elementsLeft = false;
  rt.sweepElements = function () {
    if (!rt.elementsLeft) return;
    rt.elementsLeft = false;
    var gc = Ext && Ext.dom && Ext.dom.GarbageCollector;
    if (Ext.enableGarbageCollector && gc && typeof gc.collect === "function") {
      try { gc.collect(); } catch (e) { rt.log(e); }
    }
  };

  // ---- posted field values

  rt.isField = function (obj) {
    return !!obj && (obj.isFormField === true || obj.isField === true) &&
      typeof obj.getValue === "function";
  };

  rt.fieldText = function (f) {
    var v = f.getValue();
    if (v === null || v === undefined) return "";
    if (v instanceof Date || Object.prototype.toString.call(v) === "[object Date]") {
      return isNaN(v.getTime()) ? "" : rt.dateDigits(v);
    }
    return String(v);
  };

  // The fields whose values a form panel posts: those registered in its own scope and in the
  // scopes of frames that sit in it.
  rt.formFields = function (form) {
    var scopes = [];
    if (form && form._zolScope) scopes.push(form._zolScope);
    for (var k = 0; k < rt.scopes.length; k++) {
      var s = rt.scopes[k];
      if (s.form === form && scopes.indexOf(s) < 0) scopes.push(s);
    }
    var fields = [];
    var take = function (f) {
      if (rt.isField(f) && !rt.isDestroyed(f) && f.nm && fields.indexOf(f) < 0) fields.push(f);
    };
    for (var i = 0; i < scopes.length; i++) {
      var objs = scopes[i]._zolObjs || [];
      for (var j = 0; j < objs.length; j++) {
        take(objs[j]);
        // A grid's current cell lives in a hidden field of its own, which no scope lists.
        if (objs[j] && objs[j].hidField) take(objs[j].hidField);
      }
    }
    return fields;
  };

  // ---- typing

  // The field that a page element belongs to: the innermost component around the element that is
  // a field (a modern field's input is a component of its own, inside the field's element).
  rt.fieldOfElement = function (el) {
    var cm = Ext && Ext.ComponentManager;
    if (!cm || typeof cm.fromElement !== "function") return null;
    for (var node = el; node; ) {
      var c = cm.fromElement(node);
      if (!c || rt.isField(c)) return c || null;
      var own = c.el || c.element;
      node = own && own.dom ? own.dom.parentNode : null;
    }
    return null;
  };

  // The user changed the field's text (typed, pasted, dropped, undid): a change that no request
  // has taken yet (rt.postedValues takes it), so the server does not have it.
  rt.noteTyping = function (f) {
    if (f) f._zolTyped = true;
  };

  // Input events are the user's: the page's own changes of a field's value fire none.
  rt.onInput = function (e) {
    if (e && e.isTrusted !== false) rt.noteTyping(rt.fieldOfElement(e.target));
  };
  if (g.document && typeof g.document.addEventListener === "function") {
    g.document.addEventListener("input", rt.onInput, true);
  }

  // The "_fp_" list: every field whose text differs from its last confirmed text, as
  // name=encoded(compound value), joined by "&", the whole encoded once more. A compound value is
  // char 2, the field's submit number in hexadecimal, char 2, the (empty) state, char 2, the text;
  // the number grows with each new text posted, and the server confirms it back (_rsov_). Every
  // field's text is taken here, so what the user typed before is no longer news.
  rt.postedValues = function (fields) {
    var parts = [];
    for (var i = 0; i < fields.length; i++) {
      var f = fields[i];
      var text = rt.fieldText(f);
      f._zolTyped = false;
      if (f._zolConf !== undefined && text === f._zolConf) continue;
      if (f._zolPosted !== text || f._zolSubmit === undefined) {
        f._zolSubmit = (f._zolSubmit || 0) + 1;
        f._zolPosted = text;
      }
      var compound = "\x02" + f._zolSubmit.toString(16) + "\x02\x02" + text;
      parts.push(f.nm + "=" + encodeURIComponent(compound));
    }
    return parts.join("&");
  };

  // The session key and the posted values of the form's fields, as a request's parameter text.
  rt.formParams = function (form) {
    var sid = typeof g._S_ID === "string" ? g._S_ID : "";
    var text = sid ? "&" + sid : "";
    var fp = rt.postedValues(rt.formFields(form));
    if (fp) text += "&_fp_=" + encodeURIComponent(fp);
    return text;
  };

  // Parameters a form adds to every event of its controls. A request made with them at once (the
  // same statement) takes them anew from the form when it leaves the queue (rt.takeFormParams):
  // an answer that ran meanwhile may have changed a field, and the values taken now would undo it.
  rt.lastFormParams = null;
  g._gv_ = function (form) {
    var text = rt.formParams(form);
    var made = { text: text, form: form };
    rt.lastFormParams = made;
    if (typeof Promise === "function") {
      Promise.resolve().then(function () {
        if (rt.lastFormParams === made) rt.lastFormParams = null;
      });
    }
    return text;
  };

  // The form whose parameters end params, as the last _gv_ gave them, or null; either way they are
  // taken only once.
  rt.takeFormParams = function (params) {
    var made = rt.lastFormParams;
    rt.lastFormParams = null;
    if (!made || typeof params !== "string") return null;
    var at = params.length - made.text.length;
    return at >= 0 && params.substr(at) === made.text ? made : null;
  };

  // The server set the field's value as of submission n (value given) or confirmed it: a newer
  // edit of the user (a higher number than n) is kept. Without a value the server confirms the
  // text as the field holds it now, its own additions made (a memo's appended lines); that is what
  // the server has only when the user has not typed since a request last took the field's text.
  // Text typed meanwhile stays unconfirmed, so the next request posts the field whole.
  g._sfv_ = function (f, n, value) {
    if (!f || rt.isDestroyed(f)) return;
    if (f._zolSubmit !== undefined && f._zolSubmit > n) return;
    var given = arguments.length > 2;
    if (given && typeof f.setValue === "function") {
      f._zolSetting = true;
      try { f.setValue(value); } finally { f._zolSetting = false; }
      f._zolTyped = false;
    }
    if (f._zolSubmit === undefined || f._zolSubmit < n) f._zolSubmit = n;
    if (!given && f._zolTyped) return;
    f._zolConf = rt.fieldText(f);
    f._zolPosted = f._zolConf;
  };

  // The server applied submission n of the field: when it is the latest, its text is confirmed.
  g._rsov_ = function (f, n) {
    if (!f || f._zolSubmit !== n) return;
    f._zolConf = f._zolPosted;
  };

  // Clears the field's edited mark.
  g._rfes_ = function (f) {
    if (f) f._zolEdited = false;
  };

  // ---- values in the forms the server reads (percent-encoded)

  g._xl_ = function (v) {
    return encodeURIComponent(rt.valueText(v));
  };

  // Grid row values: "{" + "column=value" items joined by char 4 + "}"; the empty text without
  // values, so that a single cell's edit is read from its own value.
  g._o2s_ = function (values) {
    var items = [];
    if (values) {
      for (var col in values) {
        if (Object.prototype.hasOwnProperty.call(values, col)) {
          items.push(col + "=" + rt.valueText(values[col]));
        }
      }
    }
    return items.length ? encodeURIComponent("{" + items.join("\x04") + "}") : "";
  };

  function browserEvent(e) {
    return e && e.browserEvent ? e.browserEvent : e;
  }

  // The character of a key press.
  g._gkp_ = function (cmp, e) {
    var code = 0;
    if (e && typeof e.getCharCode === "function") code = e.getCharCode();
    else if (e) code = browserEvent(e).charCode || browserEvent(e).keyCode || 0;
    // A character beyond the basic plane arrives as one code, not as two halves.
    return code ? encodeURIComponent(String.fromCodePoint ? String.fromCodePoint(code) : String.fromCharCode(code)) : "";
  };

  // The key code, decimal.
  g._gkc_ = function (cmp, e) {
    var code = 0;
    if (e && typeof e.getKey === "function") code = e.getKey();
    else if (e) code = browserEvent(e).keyCode || 0;
    return String(code || 0);
  };

  // Shift state: 1 Shift, 2 Alt, 4 Ctrl.
  g._pss_ = function (cmp, e) {
    var be = browserEvent(e) || {};
    var ev = e || {};
    var bits = 0;
    if (ev.shiftKey || be.shiftKey) bits |= 1;
    if (ev.altKey || be.altKey) bits |= 2;
    if (ev.ctrlKey || be.ctrlKey) bits |= 4;
    return String(bits);
  };

  // "yyyymmddhhnnss" to a local date; null for text of another shape.
  g._pd_ = function (text) {
    var s = String(text === undefined || text === null ? "" : text);
    if (!/^\d{14}$/.test(s)) return null;
    return new Date(+s.substr(0, 4), +s.substr(4, 2) - 1, +s.substr(6, 2),
      +s.substr(8, 2), +s.substr(10, 2), +s.substr(12, 2));
  };

  // ---- sizes, positions, focus

  function isGiven(v) {
    return v !== undefined && v !== null;
  }

  g._ssz_ = function (obj, w, h) {
    if (!obj || rt.isDestroyed(obj)) return;
    if (typeof obj.setSize === "function" && !obj.isWidget) {
      obj.setSize(isGiven(w) ? w : undefined, isGiven(h) ? h : undefined);
      return;
    }
    if (isGiven(w) && obj.setWidth) obj.setWidth(w);
    if (isGiven(h) && obj.setHeight) obj.setHeight(h);
  };

  g._sps_ = function (obj, x, y, mobile, rel) {
    if (!obj || rt.isDestroyed(obj)) return;
    if (mobile || obj.isWidget) {
      if (obj.setLeft) obj.setLeft(x);
      if (obj.setTop) obj.setTop(y);
      return;
    }
    if (rt.setPosition) {
      rt.setPosition(obj, x, y, rel);
    } else if (obj.setPosition) {
      obj.setPosition(x, y);
    }
  };

  g._ffc_ = function (obj) {
    if (!obj || rt.isDestroyed(obj)) return;
    if (typeof obj.focus === "function") obj.focus();
  };

  // ---- element properties (installed as methods by the toolkit files)

  function styleName(n) {
    return String(n).replace(/-([a-z])/g, function (m, c) { return c.toUpperCase(); });
  }

  function setStyles(dom, name, value) {
    if (!dom) return;
    if (name && typeof name === "object") {
      for (var n in name) setStyles(dom, n, name[n]);
      return;
    }
    dom.style[styleName(name)] = value === null || value === undefined ? "" : value;
  }

  // The named inner element of a component as a DOM node ("inputEl", "element", "labelElement"...).
  rt.innerDom = function (cmp, elementName) {
    if (elementName && cmp[elementName]) return rt.domOf({ el: cmp[elementName] });
    return rt.domOf(cmp);
  };

  // setElProp(nameOrStyles, value, kind, selector, flag, element). Kinds: 0 style of the main (or
  // named inner) element; 1 style of the first descendant that matches selector; 2 DOM property;
  // 3 DOM style property; 4 style of the input field; 5 style of every matching descendant.
  rt.setElProp = function (cmp, name, value, kind, selector, flag, element) {
    var dom = rt.innerDom(cmp, element);
    if (!dom) {
      // Not rendered yet: apply once it is.
      (cmp._zolPendingProps = cmp._zolPendingProps || []).push([name, value, kind, selector, flag, element]);
      return;
    }
    var i;
    switch (kind) {
      case 1:
        setStyles(selector ? dom.querySelector(selector) : dom, name, value);
        break;
      case 2:
        if (name && typeof name === "object") { for (i in name) dom[i] = name[i]; } else dom[name] = value;
        break;
      case 4:
        setStyles(rt.innerDom(cmp, element || (cmp.inputEl ? "inputEl" : "inputElement")), name, value);
        break;
      case 5:
        var all = selector ? dom.querySelectorAll(selector) : [dom];
        for (i = 0; i < all.length; i++) setStyles(all[i], name, value);
        break;
      default:
        setStyles(selector ? dom.querySelector(selector) || dom : dom, name, value);
    }
  };

  // A member that every instance gets as an object of its own on first use (or takes the object it
  // is given), never one shared through the prototype.
  rt.perInstance = function (proto, name) {
    function own(obj, value) {
      Object.defineProperty(obj, name, { value: value, writable: true, configurable: true, enumerable: true });
      return value;
    }
    Object.defineProperty(proto, name, {
      configurable: true,
      get: function () { return own(this, {}); },
      set: function (v) { own(this, v); }
    });
  };

  // Runs fn(this, arguments) before (or after) the method of a class prototype, keeping what the
  // method answers.
  rt.wrap = function (proto, name, fn, after) {
    var previous = proto[name];
    proto[name] = function () {
      if (!after) fn(this, arguments);
      var result = previous ? previous.apply(this, arguments) : undefined;
      if (after) fn(this, arguments);
      return result;
    };
  };

  // A message box is one window that each show reconfigures. A box that waits for its answer (it
  // has "fn") must not be replaced while it shows: a handler on the server may be waiting for
  // that answer, and several such waits of one session can be open at once (each on its own
  // form). So a box asked for while a question shows waits in line and shows, in the order asked,
  // once the question before it has been answered; a box without "fn" replaces none and may be
  // replaced as before. A progress box still shows at once: the server hides it itself, with the
  // box's "hide", which must find it shown.
  rt.holdQuestions = function (proto) {
    var show = proto.show;
    proto.show = function (cfg) {
      var box = this;
      var state = box._zolQuestions;
      // No config: the window's own show. The config a show was given: that show again (the
      // classic box repeats it once a layout suspension ends).
      if (!cfg || (state && cfg === state.shown)) return show.apply(box, arguments);
      if (!state) {
        state = box._zolQuestions = { asking: false, waiting: [], shown: null };
        box.on("hide", function () {
          state.asking = false;
          // After the answer's own handlers, which run once the box is hidden.
          if (state.waiting.length) g.setTimeout(function () { presentNext(box, state); }, 0);
        });
      }
      if ((state.asking || state.waiting.length) && !cfg.progress && !cfg.wait) {
        state.waiting.push(cfg);
        return box;
      }
      return present(box, state, cfg);
    };
    function present(box, state, cfg) {
      state.asking = typeof cfg.fn === "function";
      state.shown = cfg;
      return show.call(box, cfg);
    }
    function presentNext(box, state) {
      while (!state.asking && state.waiting.length && !box.destroyed) present(box, state, state.waiting.shift());
    }
  };

  // Members every component gets in either toolkit: its own "retfalse" and "zolMask" objects (so
  // that "O12.retfalse.beforeclose=1;" works without a config), masks and element properties.
  rt.componentMembers = function (proto) {
    rt.perInstance(proto, "retfalse");
    rt.perInstance(proto, "zolMask");
    return {
      showMask: function (msg, target) {
        rt.showMask(target || this, msg);
      },
      hideMask: function (target) {
        rt.hideMask(target || this);
      },
      setElProp: function (name, value, kind, selector, flag, element) {
        rt.setElProp(this, name, value, kind, selector, flag, element);
      },
      setBodyProp: function (name, value) {
        rt.setBodyProp(this, name, value);
      }
    };
  };

  rt.applyPendingProps = function (cmp) {
    var list = cmp._zolPendingProps;
    if (!list) return;
    cmp._zolPendingProps = null;
    for (var i = 0; i < list.length; i++) {
      rt.setElProp.apply(null, [cmp].concat(list[i]));
    }
  };

  rt.setBodyProp = function (cmp, name, value) {
    var body = cmp.body || cmp.bodyElement || cmp.innerElement;
    setStyles(body ? rt.domOf({ el: body }) : rt.domOf(cmp), name, value);
  };

  // ---- wait masks

  // A plain mask over an object's element; the toolkit files may put their own in rt.showMask and
  // rt.hideMask.
  function domShowMask(obj, msg) {
    var dom = rt.domOf(obj);
    if (!dom || !g.document) return;
    var m = obj._zolMaskEl;
    if (!m) {
      m = g.document.createElement("div");
      m.className = "x-zol-mask";
      var inner = g.document.createElement("div");
      inner.className = "x-zol-mask-msg";
      m.appendChild(inner);
      dom.appendChild(m);
      obj._zolMaskEl = m;
    }
    m.firstChild.textContent = msg || "";
    m.firstChild.style.display = msg ? "" : "none";
  }

  function domHideMask(obj) {
    var m = obj && obj._zolMaskEl;
    if (m && m.parentNode) m.parentNode.removeChild(m);
    if (obj) obj._zolMaskEl = null;
  }

  rt.showMask = rt.showMask || domShowMask;
  rt.hideMask = rt.hideMask || domHideMask;

  // The target of an object's wait mask: its configured target, else its form's window.
  rt.maskTarget = function (obj) {
    var zm = obj && obj.zolMask;
    if (zm && zm.targetObj) return zm.targetObj;
    var scope = obj && obj._zolScope;
    if (scope && scope.window) return scope.window;
    return obj;
  };

  // Shows a form's wait mask; startup marks the start-up mask that only _hdmask_(obj,true) removes.
  // text, when given, is the message in place of the object's own (the mask of another object
  // that covers this one).
  g._shmask_ = function (obj, withMsg, startup, text) {
    if (!obj || rt.isDestroyed(obj)) return;
    var zm = obj.zolMask || {};
    var msg = withMsg === false ? "" : ((text !== undefined ? text : zm.maskMsg) || "");
    obj._zolMaskCount = (obj._zolMaskCount || 0) + 1;
    if (startup) obj._zolStartMask = true;
    rt.showMask(obj, msg);
  };

  // Hides a form's wait mask; all=true also takes the start-up mask away.
  g._hdmask_ = function (obj, all) {
    if (!obj) return;
    if (obj._zolStartMask && !all) return;
    obj._zolStartMask = false;
    obj._zolMaskCount = 0;
    if (!rt.isDestroyed(obj)) rt.hideMask(obj);
  };

  // ---- forms and the page

  // Removes a form: its window with every child, the objects registered in its scope, and the
  // page's main form when it was this one.
  g._dform_ = function (win) {
    if (!win) return;
    var scope = win._zolScope;
    var main = zolVars._mFrm_;
    if (main && (main === win || (scope && main._zolScope === scope))) zolVars._mFrm_ = null;
    if (scope && scope._zolObjs) {
      var objs = scope._zolObjs.slice();
      for (var i = objs.length - 1; i >= 0; i--) {
        if (objs[i] !== win) rt.unregister(objs[i]);
      }
    }
    destroyObject(win);
    if (scope) dropScope(scope);
    rt.elementsLeft = true;
  };

  // A hidden frame (name and id given): the target of the external callback's form post.
  g._ifrm_ = function (name) {
    if (!g.document) return null;
    var f = g.document.getElementById(name);
    if (f) return f;
    f = g.document.createElement("iframe");
    f.name = name;
    f.id = name;
    f.className = "x-hidden";
    f.style.display = "none";
    f.src = "about:blank";
    g.document.body.appendChild(f);
    return f;
  };

  // Stops every timer the page registered.
  rt.stopTimers = function () {
    var timers = zolVars._timers || {};
    for (var name in timers) {
      var t = timers[name];
      if (!t) continue;
      try {
        if (typeof t.zolStop === "function") t.zolStop();
        else if (typeof t.stopAll === "function") t.stopAll();
      } catch (e) { rt.log(e); }
    }
  };

  rt.log = function (e) {
    if (g.console && g.console.log) g.console.log(e && e.message ? e.message : e);
  };
})(typeof window !== "undefined" ? window : globalThis);
