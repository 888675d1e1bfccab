/*
 * ZolGUI browser runtime, classic toolkit part (desktop page): loaded after the common scripts
 * and before the page's launch script. Component members the server's statements rely on, wait
 * masks, form services (active form, positions, keys, client information), and the setters the
 * server calls that this Ext JS release lacks.
 */
(function (g) {
  "use strict";

  var Ext = g.Ext;
  var rt = g.zolRt;
  var zolVars = g.zolVars;

  var component = Ext.Component.prototype;
  Ext.apply(component, rt.componentMembers(component));
  component.setUi = function (ui) {
    return this.setUI(ui);
  };
  rt.wrap(component, "initComponent", function (cmp) {
    if (typeof cmp.beforeinit === "function") cmp.beforeinit(cmp);
  });
  rt.wrap(component, "afterRender", rt.applyPendingProps, true);

  rt.showMask = function (obj, msg) {
    var el = obj && obj.getEl && obj.getEl();
    if (!el) return;
    el.mask(msg || undefined);
    var attribs = obj.zolMask && obj.zolMask.maskAttribs;
    var m = attribs && el.dom.querySelector(".x-mask");
    if (m) {
      if (attribs.color) m.style.backgroundColor = attribs.color;
      if (attribs.opacity !== undefined) m.style.opacity = attribs.opacity;
    }
  };

  rt.hideMask = function (obj) {
    var el = obj && obj.getEl && obj.getEl();
    if (el) el.unmask();
  };

  rt.setPosition = function (obj, x, y, rel) {
    obj.setPosition(x, y);
  };

  // Text fields: input type and label alignment after creation.
  Ext.apply(Ext.form.field.Text.prototype, {
    setInputType: function (type) {
      this.inputType = type;
      if (this.inputEl) this.inputEl.dom.type = type;
    },
    setLabelAlign: function (align) {
      this.labelAlign = align;
      if (this.rendered && this.labelEl) {
        this.labelEl.setStyle("text-align", align === "right" ? "right" : "left");
      }
    }
  });

  // A clear trigger for text fields.
  Ext.define("Ext.ux.field.plugin.Clearable", {
    extend: "Ext.plugin.Abstract",
    init: function (field) {
      var me = this;
      me.field = field;
      if (field.rendered) me.addTrigger();
      else field.on("afterrender", me.addTrigger, me, { single: true });
    },
    addTrigger: function () {
      var field = this.field;
      var wrap = field.triggerWrap || field.bodyEl;
      if (!wrap) return;
      var t = Ext.DomHelper.append(wrap, { tag: "div", cls: "x-zol-clear-trigger" }, true);
      t.on("click", function () {
        field.setValue("");
        field.focus();
      });
    }
  });

  // ---- form services

  // The shown form becomes the active one; its remembered field takes the focus again.
  g._saf_ = function (form) {
    if (!form) return;
    zolVars._activeFrm = form;
    var f = form._zolLastFocus;
    if (f && !rt.isDestroyed(f) && f.focus) f.focus();
  };

  // Remembers the focused field of a form that loses activation.
  g._sdf_ = function (form) {
    if (!form || !Ext.Element.getActiveElement) return;
    var dom = Ext.Element.getActiveElement();
    var cmp = dom && Ext.Component.fromElement ? Ext.Component.fromElement(dom) : null;
    if (cmp && cmp !== form && cmp.isFormField) form._zolLastFocus = cmp;
  };

  // Keeps a shown window inside the page.
  g._axy_ = function (win) {
    if (!win || rt.isDestroyed(win) || !win.getPosition) return;
    var xy = win.getPosition();
    var vw = Ext.Element.getViewportWidth();
    var vh = Ext.Element.getViewportHeight();
    var x = Math.max(0, Math.min(xy[0], vw - win.getWidth()));
    var y = Math.max(0, Math.min(xy[1], vh - win.getHeight()));
    if (x !== xy[0] || y !== xy[1]) win.setPosition(x, y);
  };

  // Keys the browser must not act on, as _dko_ lists them.
  rt.keysOff = {};

  g._dko_ = function (opts) {
    rt.keysOff = opts || {};
  };

  function isTextInput(target) {
    var tag = target && target.tagName ? target.tagName.toLowerCase() : "";
    return tag === "textarea" || (tag === "input" && !/^(button|checkbox|radio|submit)$/i.test(target.type)) ||
      !!(target && target.isContentEditable);
  }

  // Installs the page's key handler once.
  g._cwk_ = function () {
    if (rt.keysInstalled || !g.document) return;
    rt.keysInstalled = true;
    g.document.addEventListener("keydown", function (e) {
      var off = rt.keysOff;
      var key = e.keyCode;
      var stop = off.all ||
        (off.BS && key === 8 && !isTextInput(e.target)) ||
        (off.tab && key === 9) ||
        (off.ESC && key === 27) ||
        (off.F5 && key === 116);
      if (stop) e.preventDefault();
    }, true);
    g.document.addEventListener("contextmenu", function (e) {
      if (rt.keysOff.rClick) e.preventDefault();
    }, true);
  };

  // Client information: "br=<bits>;os=<bits>;bv=<major>;ww=<w>;wh=<h>".
  g._gci_ = function () {
    var br = (Ext.isChrome ? 1 : 0) | (Ext.isGecko ? 2 : 0) | (Ext.isIE ? 4 : 0) | (Ext.isOpera ? 8 : 0) |
      (Ext.isSafari ? 16 : 0) | (Ext.isWebKit ? 32 : 0);
    var os = (Ext.isLinux ? 1 : 0) | (Ext.isMac ? 2 : 0) | (Ext.isWindows ? 4 : 0);
    var bv = Ext.chromeVersion || Ext.firefoxVersion || Ext.ieVersion || Ext.operaVersion || Ext.safariVersion || 0;
    return "br=" + br + ";os=" + os + ";bv=" + Math.floor(bv) + ";ww=" + Ext.Element.getViewportWidth() +
      ";wh=" + Ext.Element.getViewportHeight();
  };

  // Keeps the login window centred and reports the page size ("uresize").
  g.addLoginResizeEvent = function (win) {
    Ext.on("resize", function (w, h) {
      if (!win || rt.isDestroyed(win)) return;
      win.center();
      g.ajaxRequest(win, "uresize", { w: w, h: h });
    }, null, { buffer: 150 });
  };

  // Tells the user once that the browser is not one this toolkit supports.
  g.showBrowserWarning = function (text) {
    if (rt.browserWarned) return;
    var supported = Ext.isChrome || Ext.isGecko || Ext.isSafari || Ext.isWebKit || Ext.isEdge ||
      (Ext.isIE && Ext.ieVersion >= 11);
    if (supported) return;
    rt.browserWarned = true;
    Ext.Msg.alert("", text);
  };

  // Dragging on or off.
  g._sdrg_ = function (obj, on) {
    if (!obj || rt.isDestroyed(obj)) return;
    obj.draggable = !!on;
    if (obj.dd) {
      if (on) obj.dd.unlock(); else obj.dd.lock();
    } else if (on && obj.rendered && obj.initDraggable) {
      obj.initDraggable();
    }
  };
})(typeof window !== "undefined" ? window : globalThis);
