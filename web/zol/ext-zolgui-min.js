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
  rt.holdQuestions(Ext.window.MessageBox.prototype);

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

  // ---- text inputs: the input mask ("zolInpMaskObj"), the number format ("zolFmtObj",
  // "updateNumericFormat") and the typed case ("zolCase") act on the field's input element, the
  // first two through the jQuery plug-ins the server loads for desktop pages.

  var textField = Ext.form.field.Text.prototype;

  function jqInput(f) {
    return g.jQuery && f.inputEl && f.inputEl.dom ? g.jQuery(f.inputEl.dom) : null;
  }

  function numberFormatOn(f) {
    return !!f.zolFmtObj && !!f._zolFmtOn;
  }

  // The plug-in's options: the format object, and the field's range when it has one.
  rt.numericOptions = function (f, fmt) {
    var opts = Ext.apply({}, fmt);
    var min = Number(f.minValue) || 0;
    var max = Number(f.maxValue) || 0;
    if (min !== 0 || max !== 0) {
      opts.vMin = String(min);
      opts.vMax = String(max);
    }
    return opts;
  };

  rt.applyCase = function (f) {
    var c = f.zolCase;
    if ((c !== "up" && c !== "low") || !f.inputEl) return;
    var dom = f.inputEl.dom;
    var v = dom.value;
    var t = c === "up" ? v.toUpperCase() : v.toLowerCase();
    if (t === v) return;
    var start = dom.selectionStart;
    var end = dom.selectionEnd;
    dom.value = t;
    try {
      dom.setSelectionRange(start, end);
    } catch (ignore) {
      // Not every input type has a selection.
    }
  };

  rt.wrap(textField, "afterRender", function (f) {
    var input = jqInput(f);
    if (input && f.zolInpMaskObj && input.inputmask) input.inputmask(Ext.apply({}, f.zolInpMaskObj));
    if (input && f.zolFmtObj && input.autoNumeric) {
      input.autoNumeric("init", rt.numericOptions(f, f.zolFmtObj));
      f._zolFmtOn = true;
      if (f._zolFmtValue !== undefined) f.setRawValue(f._zolFmtValue);
    }
    if (f.inputEl) f.inputEl.dom.addEventListener("input", function () { rt.applyCase(f); });
  }, true);

  // The plug-ins keep their data and handlers in jQuery's own cache, which only jQuery's removal
  // of an element empties: a field that goes without it would leave its input element, and all
  // that the plug-ins hold, in the page for good.
  rt.wrap(textField, "beforeDestroy", function (f) {
    var input = jqInput(f);
    if (!input) return;
    try {
      if (f._zolFmtOn && input.autoNumeric) input.autoNumeric("destroy");
      if (input.inputmask && f.inputEl.dom.inputmask) input.inputmask("remove");
    } catch (e) {
      rt.log(e);
    }
    f._zolFmtOn = false;
    g.jQuery.cleanData(input.get());
  });

  // Ext JS puts the caret at the end of a text field on the turn after the field took the focus
  // (unless selectOnFocus). A selection made by then (the browser's own when the field is
  // tabbed to, or one made as it took the focus) collapsed, and what was typed over it was
  // appended to the text; such a selection now stays.
  rt.wrap(textField, "onFocus", function (f) {
    f._zolFocusTurn = true;
    Ext.asap(function () { f._zolFocusTurn = false; });
  }, true);
  var selectText = textField.selectText;
  textField.selectText = function (start, end) {
    var dom = this.inputEl && this.inputEl.dom;
    if (this._zolFocusTurn && start === end && dom && dom.selectionStart !== dom.selectionEnd) return;
    return selectText.apply(this, arguments);
  };

  var setRawValue = textField.setRawValue;
  var getRawValue = textField.getRawValue;
  Ext.apply(textField, {
    // A formatted field holds the plain number ("." as decimal point); the plug-in shows it.
    setRawValue: function (v) {
      if (!this.zolFmtObj) return setRawValue.apply(this, arguments);
      var text = v === null || v === undefined ? "" : String(v);
      this._zolFmtValue = text;
      if (!numberFormatOn(this)) return setRawValue.call(this, text);
      this.rawValue = text;
      if (text === "") this.inputEl.dom.value = "";
      else jqInput(this).autoNumeric("set", text);
      return text;
    },
    getRawValue: function () {
      if (!numberFormatOn(this)) return getRawValue.apply(this, arguments);
      var text = jqInput(this).autoNumeric("get");
      return this.inputEl.dom.value === "" ? "" : String(text);
    },
    updateNumericFormat: function (fmt) {
      this.zolFmtObj = fmt;
      if (numberFormatOn(this)) jqInput(this).autoNumeric("update", rt.numericOptions(this, fmt));
    }
  });

  // Typing in an HTML editor happens in the editor's own page, whose events never reach ours: it
  // is noted from there. The editor's text area takes the typed text at once (the toolkit takes it
  // only a moment after the last key), so that a line the server appends to the text area goes
  // after what the user typed instead of replacing it.
  var htmlEditor = Ext.form.field.HtmlEditor.prototype;
  rt.wrap(htmlEditor, "initEditor", function (ed) {
    var doc = ed.initialized && !ed.destroyed ? ed.getDoc() : null;
    if (!doc || doc._zolTyping) return;
    doc._zolTyping = true;
    doc.addEventListener("input", function (e) {
      if (e.isTrusted === false || ed.destroyed || ed.destroying || !ed.initialized) return;
      rt.noteTyping(ed);
      if (!ed.sourceEditMode) ed.syncValue();
    }, true);
  }, true);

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

  // An HTML editor tears its frame's document down on the window's "unload" as well, which the
  // toolkit's own event system has already been taken down for by then: its teardown would fail
  // removing that very listener. A page on its way out takes the frames with it, so the teardown
  // is left to the page.
  var htmlEditor = Ext.form.field.HtmlEditor ? Ext.form.field.HtmlEditor.prototype : null;
  if (htmlEditor && g.addEventListener) {
    var pageGoing = false;
    g.addEventListener("pagehide", function () { pageGoing = true; });
    g.addEventListener("pageshow", function () { pageGoing = false; });
    var destroyEditor = htmlEditor.destroyEditor;
    htmlEditor.destroyEditor = function () {
      if (pageGoing) return undefined;
      return destroyEditor.apply(this, arguments);
    };
  }

  // ---- form services

  // The form panel of a window or of a borderless form: the component that holds "tabItems".
  rt.formPanelOf = function (form) {
    if (!form || rt.isDestroyed(form)) return null;
    if (form.tabItems) return form;
    var items = form.items && form.items.items;
    for (var i = 0; items && i < items.length; i++) if (items[i].tabItems) return items[i];
    return null;
  };

  // The shown form becomes the active one (its panel's "zActive"); its remembered field takes
  // the focus again.
  g._saf_ = function (form) {
    if (!form) return;
    var old = rt.formPanelOf(zolVars._activeFrm);
    if (old) old.zActive = false;
    zolVars._activeFrm = form;
    var panel = rt.formPanelOf(form);
    if (panel) panel.zActive = true;
    var f = form._zolLastFocus;
    if (f && !rt.isDestroyed(f) && f.focus) f.focus();
  };

  // ---- tab order: each control of a desktop form names its place with addToTab; "uTabStop"
  // false leaves it out of the keyboard's way.

  function ownerFormPanel(cmp) {
    var c = cmp.ownerCt || (cmp.up && cmp.up());
    while (c && !c.tabItems) c = c.ownerCt || (c.up && c.up());
    return c || null;
  }

  function registerTab(cmp) {
    var panel = ownerFormPanel(cmp);
    if (!panel || cmp.zTabKey === undefined) return false;
    var key = String(cmp.zTabKey);
    if (panel.tabItems.containsKey(key)) panel.tabItems.removeAtKey(key);
    panel.tabItems.add(key, cmp);
    return true;
  }

  component.addToTab = function (key) {
    var me = this;
    me.zTabKey = key;
    if (!registerTab(me) && !me._zolTabPending) {
      me._zolTabPending = true;
      me.on("added", function () {
        me._zolTabPending = false;
        registerTab(me);
      }, null, { single: true });
    }
  };

  // Registers the panel's controls that named their place before they were placed in it.
  rt.collectTabs = function (panel) {
    if (!panel.query) return;
    panel.query("*").forEach(function (cmp) {
      if (cmp.zTabKey !== undefined && !panel.tabItems.containsKey(String(cmp.zTabKey))) registerTab(cmp);
    });
  };

  // The panel's controls that the keyboard visits, in tab order.
  rt.tabStops = function (panel) {
    rt.collectTabs(panel);
    var list = [];
    panel.tabItems.eachKey(function (key, cmp) {
      if (!rt.isDestroyed(cmp) && cmp.uTabStop !== false && cmp.isVisible && cmp.isVisible(true) &&
        !(cmp.isDisabled && cmp.isDisabled()) && cmp.focusable !== false)
        list.push({ key: Number(key), cmp: cmp });
    });
    list.sort(function (a, b) { return a.key - b.key; });
    return list.map(function (i) { return i.cmp; });
  };

  // Moves the focus by step (1 or -1) from the focused control; cycles when asked.
  rt.moveFocus = function (panel, step, cycle, selectText) {
    var stops = rt.tabStops(panel);
    if (!stops.length) return false;
    var dom = Ext.Element.getActiveElement ? Ext.Element.getActiveElement() : null;
    var current = dom && Ext.Component.fromElement ? Ext.Component.fromElement(dom) : null;
    var at = -1;
    for (var i = 0; i < stops.length; i++) if (stops[i] === current || (current && current.up && current.up() === stops[i])) at = i;
    var next = at + step;
    if (next >= stops.length) next = cycle ? 0 : stops.length - 1;
    if (next < 0) next = cycle ? stops.length - 1 : 0;
    stops[next].focus(!!selectText);
    return true;
  };

  // ---- keys of a desktop form: "keyprv" reports every key of the form to it, "mKeys" the
  // monitored ones; "gNavigate" (else the page's zolVars.gNavigate) moves between the controls
  // and submits or cancels the form.

  function shiftBits(e) {
    return (e.shiftKey ? 1 : 0) | (e.altKey ? 2 : 0) | (e.ctrlKey ? 4 : 0);
  }

  function keyMatches(def, key, bits) {
    return !!def && def.k !== undefined && def.k === key && (def.s || 0) === bits;
  }

  function monitored(mk, key, ch) {
    if (!mk || !mk.e) return false;
    if (mk.ea) return true;
    var list = mk.a || [];
    for (var i = 0; i < list.length; i++) {
      var r = list[i];
      if (key !== null && r.ks !== undefined && key >= r.ks && key <= (r.ke !== undefined ? r.ke : r.ks)) return true;
      if (ch !== null && r.cs !== undefined && ch >= r.cs && ch <= (r.ce !== undefined ? r.ce : r.cs)) return true;
    }
    return false;
  }

  rt.formKeys = function (panel) {
    var el = panel.getEl && panel.getEl();
    if (!el || panel._zolKeys) return;
    panel._zolKeys = true;
    var dom = el.dom;
    var onOwn = function (e) {
      return e.target === dom || (panel.body && e.target === panel.body.dom);
    };
    dom.addEventListener("keydown", function (e) {
      var bits = shiftBits(e);
      var nav = panel.gNavigate && panel.gNavigate.e ? panel.gNavigate : zolVars.gNavigate;
      if (nav && nav.e) {
        var handled = false;
        if (keyMatches(nav.gs, e.keyCode, bits)) {
          handled = true;
          panel.fireEvent("submit", panel);
        } else if (keyMatches(nav.gc, e.keyCode, bits)) {
          handled = true;
          panel.fireEvent("cancel", panel);
        } else if (keyMatches(nav.gn, e.keyCode, bits) || (nav.t && e.keyCode === 9 && !e.shiftKey)) {
          handled = rt.moveFocus(panel, 1, nav.c, nav.st);
        } else if (keyMatches(nav.gp, e.keyCode, bits) || (nav.t && e.keyCode === 9 && e.shiftKey)) {
          handled = rt.moveFocus(panel, -1, nav.c, nav.st);
        }
        if (handled) {
          e.preventDefault();
          return;
        }
      }
      if (panel.keyprv || onOwn(e) || monitored(panel.mKeys || zolVars.mKeys, e.keyCode, null))
        panel.fireEvent("keydown", panel, e.keyCode, bits);
    });
    dom.addEventListener("keyup", function (e) {
      if (panel.keyprv || onOwn(e) || monitored(panel.mKeys || zolVars.mKeys, e.keyCode, null))
        panel.fireEvent("keyup", panel, e.keyCode, shiftBits(e));
    });
    dom.addEventListener("keypress", function (e) {
      var ch = e.key && e.key.length > 0 && Array.from(e.key).length === 1 ? e.key : null;
      if (ch === null) return;
      if (panel.keyprv || onOwn(e) || monitored(panel.mKeys || zolVars.mKeys, null, ch))
        panel.fireEvent("keypress", panel, encodeURIComponent(ch));
    });
  };

  rt.wrap(component, "afterRender", function (cmp) {
    if (!cmp.tabItems) return;
    rt.collectTabs(cmp);
    rt.formKeys(cmp);
  }, true);

  // ---- the classic toolkit fires DOM clicks and mouse events as component events only for
  // buttons: other components relay them when the server listens, for the events that arise on
  // their own element and not inside a child component. Menu items fire their own clicks.

  var relayed = {
    click: "click", dblclick: "dblclick", mousedown: "mousedown", mouseup: "mouseup",
    mouseover: "mouseover", mouseout: "mouseout"
  };

  function ownEvent(cmp, e) {
    var target = Ext.Component.fromElement ? Ext.Component.fromElement(e.target) : null;
    if (target === cmp) return true;
    // A window's form panel counts as the window's own body.
    return !!target && target.ownerCt === cmp && !!target.tabItems;
  }

  function mouseButton(e) {
    return e.button === 2 ? 1 : e.button === 1 ? 2 : 0;
  }

  rt.relayMouse = function (cmp) {
    if (cmp.isButton || cmp.isMenuItem || cmp._zolMouse) return;
    var el = cmp.getEl && cmp.getEl();
    if (!el) return;
    cmp._zolMouse = true;
    Object.keys(relayed).forEach(function (name) {
      el.dom.addEventListener(name, function (e) {
        if (!cmp.hasListeners || !cmp.hasListeners[relayed[name]]) return;
        if (name === "mouseover" || name === "mouseout") {
          // Only crossing the component's own border counts.
          if (e.relatedTarget && el.dom.contains(e.relatedTarget)) return;
        } else if (!ownEvent(cmp, e)) {
          return;
        }
        var xy = el.getXY();
        cmp.fireEvent(relayed[name], cmp, e.pageX - xy[0], e.pageY - xy[1], mouseButton(e));
      });
    });
  };

  rt.wrap(component, "afterRender", rt.relayMouse, true);

  // ---- a button's menu: a press on the button hides the open menu before the press's click
  // would show it again, so that click must leave it shut. The toolkit refuses every show for a
  // fixed time after any hide instead, which also swallows the next real click on the button when
  // it follows soon after an item's click closed the menu (as a server answer can). Each press
  // and key starts a gesture; a button's menu refuses only the show of the gesture that hid it.

  rt.gesture = 0;
  if (g.addEventListener) {
    var nextGesture = function () {
      rt.gesture++;
    };
    // Before the toolkit's own handlers, which hide open menus on a press.
    g.addEventListener(g.PointerEvent ? "pointerdown" : "mousedown", nextGesture, true);
    g.addEventListener("keydown", nextGesture, true);
  }

  if (Ext.menu && Ext.menu.Menu) {
    var menuProto = Ext.menu.Menu.prototype;
    rt.wrap(menuProto, "onHide", function (menu) {
      menu._zolHidIn = rt.gesture;
    });
    // Menus bind this as their "beforeshow" listener when they are made; only a button gives its
    // menu a click buffer.
    menuProto.onBeforeShow = function () {
      if (this.menuClickBuffer && this._zolHidIn === rt.gesture) return false;
    };
  }

  // Remembers the focused field of a form that loses activation.
  g._sdf_ = function (form) {
    if (!form || !Ext.Element.getActiveElement) return;
    var dom = Ext.Element.getActiveElement();
    var cmp = dom && Ext.Component.fromElement ? Ext.Component.fromElement(dom) : null;
    if (cmp && cmp !== form && cmp.isFormField) form._zolLastFocus = cmp;
  };

  // ---- a close the session holds is asked for while the user is still typing: a field's
  // change waits out its buffer (checkChangeBuffer) and a cell editor's edit waits for the editor
  // to complete, and either event would go after the close request, when the session has let
  // the form's controls go. Both happen first, so that what was typed reaches the session ahead
  // of the close, as those events and the values they post.

  rt.flushEdits = function (cmp) {
    var list = [cmp].concat(cmp.query ? cmp.query("*") : []);
    for (var i = 0; i < list.length; i++) {
      var c = list[i];
      if (rt.isDestroyed(c)) continue;
      var task = c.checkChangeTask;
      if (task && task.id) {
        task.cancel();
        if (c.doCheckChangeTask) c.doCheckChangeTask();
        else c.checkChange();
      }
      var editor = c.getPlugin ? c.getPlugin("zolGridEditor") : null;
      if (editor && editor.editing && editor.completeEdit) editor.completeEdit();
    }
  };

  if (Ext.panel && Ext.panel.Panel) {
    rt.wrap(Ext.panel.Panel.prototype, "close", function (panel) {
      if (panel.retfalse.beforeclose == 1) rt.flushEdits(panel);
    });
  }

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
  // ---- grids: the current cell in the grid's hidden field, the store rows the server writes,
  // cell decoration by attribute literals, fixed rows and columns.

  var CELL = "\x03";

  // The top grid panel of a grid, a view, a selection model or an editing context.
  function gridOf(x) {
    if (!x) return null;
    var g0 = x.hidField !== undefined || x.fxCols !== undefined ? x : (x.ownerGrid || x.grid || (x.view && (x.view.ownerGrid || x.view.grid)) || null);
    while (g0 && g0.ownerLockable) g0 = g0.ownerLockable;
    return g0;
  }

  // The row number the server uses: the record's "id" field, else the given index.
  rt.recordRow = function (rec, index) {
    var id = rec && typeof rec.get === "function" ? rec.get("id") : undefined;
    if (id === undefined || id === null || id === "") return index === undefined || index === null ? -1 : Number(index);
    return Number(id);
  };

  g.xlatRecRow = function (index, rec) {
    return String(rt.recordRow(rec, index));
  };

  function editKey(ctx) {
    return rt.recordRow(ctx.record, ctx.rowIdx) + ":" + (ctx.column ? ctx.column.dataIndex : "");
  }

  // An edit that no "beforeedit" announced carries bit 31 in its row.
  g.xlatRow = function (ctx) {
    var row = rt.recordRow(ctx && ctx.record, ctx && ctx.rowIdx);
    var grid = gridOf(ctx);
    if (row >= 0 && !(grid && grid._zolAnnounced === editKey(ctx))) row += 2147483648;
    return String(row);
  };

  g._getrno_ = function (rec) {
    return String(rt.recordRow(rec));
  };

  // Whether the cell may be edited: the grid is enabled; the edit counts as announced.
  g._ce_ = function (ctx) {
    var grid = gridOf(ctx);
    if (!grid || (grid.isDisabled && grid.isDisabled())) return false;
    grid._zolAnnounced = editKey(ctx);
    return true;
  };

  // After an edit the next one must be announced again.
  g._ae_ = function (ctx) {
    var grid = gridOf(ctx);
    if (grid) grid._zolAnnounced = null;
  };

  function isFixed(grid, row, col) {
    if (!grid) return false;
    return row < (grid.fxRows || 0) || col < (grid.fxCols || 0);
  }

  g.checkFixed = function (ctx) {
    var grid = gridOf(ctx);
    var col = ctx && ctx.column ? Number(ctx.column.dataIndex) : -1;
    return isFixed(grid, rt.recordRow(ctx && ctx.record, ctx && ctx.rowIdx), col);
  };

  // The visible columns of a grid, locked ones first.
  function visibleColumns(grid) {
    if (!grid) return [];
    var ct = grid.getHeaderContainer ? grid.getHeaderContainer() : grid.headerCt;
    if (grid.lockedGrid && grid.normalGrid) return visibleColumns(grid.lockedGrid).concat(visibleColumns(grid.normalGrid));
    return ct && ct.getVisibleGridColumns ? ct.getVisibleGridColumns() : [];
  }

  // The data index of the column at index i of the view or model's grid (of the view itself when
  // ownView is given: a click names the cell within its own view).
  g._gcdi_ = function (x, i, ownView) {
    var cols;
    if (ownView && x && x.getHeaderCt) cols = x.getHeaderCt().getVisibleGridColumns();
    else cols = visibleColumns(gridOf(x));
    var c = cols[Number(i)];
    return c && c.dataIndex !== undefined ? String(c.dataIndex) : String(i);
  };

  // Ends a running cell edit before another cell is selected.
  g._cge_ = function (model) {
    var grid = gridOf(model);
    var ed = grid && grid.getPlugin ? grid.getPlugin("zolGridEditor") : null;
    if (ed && ed.editing && ed.completeEdit) ed.completeEdit();
  };

  // Whether the cell just selected is a fixed one, which the server does not hear about.
  g._ccell_ = function (model) {
    var grid = gridOf(model);
    var h = grid && grid.hidField;
    if (!h) return false;
    var parts = String(h.getValue()).split(CELL);
    return isFixed(grid, Number(parts[1]), Number(parts[2]));
  };

  // The hidden field's value as the server reads it: character 3, the row, character 3, the
  // column (-100: unchanged), character 3, then the further text when there is one; a selection
  // part ("[" rows "]") goes before the closing character 3, where the posted value keeps its marks.
  g._src_ = function (h, row, col, extra, records) {
    if (!h) return;
    var sel = "";
    var r = row;
    if (extra === false) {
      var list = Array.isArray(records) ? records : (records && records.items) || [];
      var rows = [];
      for (var i = 0; i < list.length; i++) rows.push(rt.recordRow(list[i]));
      sel = "[" + rows.join(",") + "]";
      r = rows.length ? rows[0] : -1;
    }
    if (r === null || r === undefined || r === "") r = -1;
    if (col === null || col === undefined || col === "") col = -100;
    var text = CELL + r + CELL + col + CELL;
    if (extra !== null && extra !== undefined && extra !== false) text += String(extra) + CELL;
    if (sel) text += sel + CELL;
    h.setValue(text);
    // Posted with the next event even when the server already had this cell.
    h._zolConf = undefined;
  };

  // The row with the server's row number.
  function rowRecord(store, row) {
    if (!store) return null;
    var n = Number(row);
    var rec = store.getById ? store.getById(n) : null;
    if (!rec && store.findRecord) rec = store.findRecord("id", n, 0, false, true, true);
    if (!rec && store.getAt) rec = store.getAt(n);
    return rec || null;
  }

  // Shows text and attribute literal in the cell (row, col); an empty column and null empty the
  // whole row.
  g._srd_ = function (store, row, col, text, attr) {
    var rec = rowRecord(store, row);
    if (!rec) return;
    var values = {};
    if (col === "" && text === null) {
      var fields = rec.getFields ? rec.getFields() : [];
      for (var i = 0; i < fields.length; i++) {
        var name = fields[i].name;
        if (name !== "id") values[name] = name === "_x" ? 0 : "";
      }
    } else {
      values[String(col)] = text === null || text === undefined ? "" : String(text);
      values["_" + col] = attr || "";
      if (attr) values._x = 1;
    }
    rec.set(values);
    if (rec.commit) rec.commit();
  };

  // The members of an attribute literal ({b:'#FF0000',fc:...}), read without evaluating it.
  rt.cellAttribs = function (text) {
    var out = {};
    if (!text || typeof text !== "string") return out;
    var re = /([A-Za-z_]\w*)\s*:\s*'((?:[^'\\]|\\.)*)'/g;
    var m;
    while ((m = re.exec(text)) !== null) {
      out[m[1]] = m[2].replace(/\\(u[0-9a-fA-F]{4}|x[0-9a-fA-F]{2}|.)/g, function (all, e) {
        if (e[0] === "u" || e[0] === "x") return String.fromCharCode(parseInt(e.slice(1), 16));
        return e === "n" ? "\n" : e === "r" ? "\r" : e === "t" ? "\t" : e;
      });
    }
    return out;
  };

  function cssSafe(v) {
    return String(v).replace(/[<>"{}]/g, "");
  }

  // The style and classes of a cell from its literal (and its column's).
  rt.cellDecoration = function (attr, base) {
    var a = rt.cellAttribs(base);
    var own = rt.cellAttribs(attr);
    for (var k in own) a[k] = own[k];
    var style = "";
    if (a.b) style += "background-color:" + cssSafe(a.b) + ";";
    if (a.fc) style += "color:" + cssSafe(a.fc) + ";";
    if (a.fts) style += cssSafe(a.fts).replace(/;?$/, ";");
    if (a.fs) style += cssSafe(a.fs).replace(/;?$/, ";");
    return { style: style, cls: a.fcls ? cssSafe(a.fcls) : "" };
  };

  function htmlText(v) {
    return String(v === null || v === undefined ? "" : v).replace(/&/g, "&amp;").replace(/</g, "&lt;")
      .replace(/>/g, "&gt;").replace(/"/g, "&quot;");
  }

  // The renderer of every column: the text, decorated by the literal in field "_" + column.
  g._rndcll_ = function (value, meta, record, rowIndex, colIndex, store, view) {
    var column = meta && meta.column;
    var di = column ? column.dataIndex : colIndex;
    var attr = record && record.get ? record.get("_" + di) : "";
    var deco = rt.cellDecoration(attr, column && column.attr);
    var grid = gridOf(view) || (column && gridOf(column.up ? column.up("tablepanel") : null));
    var style = deco.style;
    if (grid && isFixed(grid, rt.recordRow(record, rowIndex), Number(di))) {
      if (style.indexOf("background-color") < 0) style += "background-color:" + cssSafe(grid.fxColor || "#F0F0F0") + ";";
      if (meta) meta.tdCls = (meta.tdCls ? meta.tdCls + " " : "") + "x-zol-grid-fixed";
    }
    if (grid && grid.xcursor) style += "cursor:" + cssSafe(grid.xcursor) + ";";
    if (meta) {
      meta.tdStyle = (meta.tdStyle || "") + style;
      if (deco.cls) meta.tdCls = (meta.tdCls ? meta.tdCls + " " : "") + deco.cls;
    }
    return htmlText(value);
  };

  // Selects (and focuses) the row with the server's row number.
  g._gsr_ = function (model, row, col, focus) {
    var grid = gridOf(model);
    var rec = rowRecord(grid && grid.getStore(), row);
    if (!rec || !model.select) return;
    model.select(rec);
    if (focus && grid.getView) {
      var view = grid.getView();
      if (view.focusRow) view.focusRow(rec);
    }
  };

  // Selects the cell (row, column) and focuses it.
  g._gsc_ = function (model, row, col) {
    var grid = gridOf(model);
    var store = grid && grid.getStore();
    var rec = rowRecord(store, row);
    if (!rec) return;
    var idx = store.indexOf(rec);
    var cols = visibleColumns(grid);
    var ci = 0;
    for (var i = 0; i < cols.length; i++) if (String(cols[i].dataIndex) === String(col)) ci = i;
    if (model.selectByPosition) model.selectByPosition({ row: idx, column: ci });
    else if (model.setPosition) model.setPosition({ row: idx, column: ci });
  };

  // Selection models that select several rows keep them with a plain click.
  g._fixmultis_ = function (grid) {
    var model = grid && grid.getSelectionModel ? grid.getSelectionModel() : null;
    if (model && model.getSelectionMode && model.getSelectionMode() === "MULTI" && model.setSelectionMode)
      model.setSelectionMode("SIMPLE");
  };

  // Rows a grid's view takes out leave their elements in the toolkit's cache.
  var tableView = Ext.view && Ext.view.Table ? Ext.view.Table.prototype : null;
  if (tableView) {
    ["onRemove", "onReplace", "onDataRefresh"].forEach(function (name) {
      if (typeof tableView[name] === "function") {
        rt.wrap(tableView, name, function () { rt.elementsLeft = true; }, true);
      }
    });
  }

  var gridProto = Ext.grid && Ext.grid.Panel ? Ext.grid.Panel.prototype : null;
  if (gridProto) {
    // The columns cached before a rebuild are not to be used again.
    gridProto.discardColumns = function () {
      this.refreshColumnCache = false;
      this._zolCols = null;
    };
    // After "reconfigure": the view shows the columns' settings.
    gridProto.zolConfigColumns = function () {
      var view = this.getView && this.getView();
      if (view && view.refresh && this.rendered) view.refresh();
    };
  }

  // The server writes rows as arrays of the store's field values, and a new row as {row:""}.
  if (Ext.data && Ext.data.JsonStore) {
    var rowObject = function (fields, row) {
      if (!Array.isArray(row)) return row;
      var o = {};
      for (var i = 0; i < fields.length && i < row.length; i++) o[fields[i].name || fields[i]] = row[i];
      return o;
    };
    var newRow = function (x) {
      if (!x || Array.isArray(x) || typeof x !== "object" || x.isModel) return x;
      var keys = Object.keys(x);
      if (keys.length === 1 && /^\d+$/.test(keys[0]) && x[keys[0]] === "") return { id: Number(keys[0]), _x: 0 };
      return x;
    };
    var storeProto = Ext.data.JsonStore.prototype;
    var storeCtor = storeProto.constructor;
    var storeAdd = storeProto.add;
    // The rows are the server's: no proxy is ever synced with what the page removed, so a store
    // that kept its removed records would only grow with every row a program takes away.
    storeProto.constructor = function (config) {
      if (config && Array.isArray(config.data) && Array.isArray(config.fields)) {
        config.data = config.data.map(function (row) { return rowObject(config.fields, row); });
      }
      if (config && config.trackRemoved === undefined) config.trackRemoved = false;
      return storeCtor.apply(this, arguments);
    };
    storeProto.add = function () {
      return storeAdd.apply(this, Array.prototype.slice.call(arguments).map(newRow));
    };
  }
})(typeof window !== "undefined" ? window : globalThis);
