/*
 * ZolGUI browser runtime, modern toolkit part (mobile page): loaded after the common scripts and
 * before the page's launch script. Component members the server's statements rely on, wait masks,
 * viewport reports, and the configs the server writes that this Ext JS release names differently.
 */
(function (g) {
  "use strict";

  var Ext = g.Ext;
  var rt = g.zolRt;

  Ext.apply(Ext.Widget.prototype, rt.componentMembers(Ext.Widget.prototype));
  rt.holdQuestions(Ext.MessageBox.prototype);

  // The toolkit's alert, confirm and prompt give an empty title as null, which its title setter
  // cannot read: such a box shows without a title.
  var box = Ext.MessageBox.prototype;
  var applyTitle = box.applyTitle;
  box.applyTitle = function (title) {
    return title === null || title === undefined ? null : applyTitle.apply(this, arguments);
  };

  rt.showMask = function (obj, msg) {
    if (obj && typeof obj.setMasked === "function") {
      var attribs = (obj.zolMask && obj.zolMask.maskAttribs) || null;
      obj.setMasked({ xtype: "loadmask", message: msg || "", indicator: true });
      var mask = obj.getMasked && obj.getMasked();
      if (attribs && mask && mask.element) {
        if (attribs.color) mask.element.setStyle("background-color", attribs.color);
        if (attribs.opacity !== undefined) mask.element.setStyle("opacity", attribs.opacity);
      }
    }
  };

  rt.hideMask = function (obj) {
    if (obj && typeof obj.setMasked === "function") obj.setMasked(false);
  };

  // The title bar's alignment of its title.
  var toolbar = Ext.Toolbar.prototype;
  Ext.Toolbar.addConfig({ titleAlign: null });
  toolbar.updateTitleAlign = function () {
    alignTitle(this);
  };
  rt.wrap(toolbar, "updateTitle", alignTitle, true);

  // The toolkit centres a title over the bar; left or right puts it in the row, filling it.
  function alignTitle(bar) {
    var align = bar.getTitleAlign && bar.getTitleAlign();
    var t = bar.getTitle && bar.getTitle();
    if (!align || !t || !t.isComponent) return;
    var centred = align === "center";
    t.setCentered(centred);
    if (!centred) t.setFlex(1);
    t.element.setStyle("text-align", align);
  }

  // Field configs under their newer names.
  var text = Ext.field.Text.prototype;
  Ext.field.Text.addConfig({ placeholder: null, clearable: null });
  text.updatePlaceholder = function (v) {
    this.setPlaceHolder(v);
  };
  text.updateClearable = function (v) {
    this.setClearIcon(!!v);
  };

  // Accepted so that a form panel written with it is created as usual.
  Ext.form.Panel.addConfig({ hideKeyboardOnEnter: true });

  // Keeps the page itself from scrolling behind a full-screen window (soft keyboards scroll it).
  g.handleWinScroll = function (win) {
    if (win) win._zolNoScroll = true;
    if (rt.winScrollHandled || !g.addEventListener) return;
    rt.winScrollHandled = true;
    g.addEventListener("scroll", function () {
      if (g.scrollX || g.scrollY) g.scrollTo(0, 0);
    });
  };

  // The viewport size the page last reported ("width x height"), whoever posted it: the form's
  // first report is the server's own statement.
  function viewportKey(size) {
    return size ? size.width + "x" + size.height : "";
  }
  var post = g.ajaxRequest;
  g.ajaxRequest = function (obj, evt, extra) {
    if (evt === "vpsize") rt.reportedViewport = viewportKey(extra);
    return post.apply(this, arguments);
  };

  // Reports the viewport's size as the first report did, once resizing has settled. Browsers also
  // fire "resize" on their own schedule with the size unchanged (one soon after load): the server
  // would change nothing, so such a one posts nothing.
  g.zolResizeFrm = function () {
    if (rt.resizeTimer) g.clearTimeout(rt.resizeTimer);
    rt.resizeTimer = g.setTimeout(function () {
      rt.resizeTimer = null;
      var form = g.zolVars._mFrm_;
      var size = Ext.Viewport.getSize();
      if (form && !rt.isDestroyed(form) && viewportKey(size) !== rt.reportedViewport) g.ajaxRequest(form, "vpsize", size);
    }, 150);
  };

  // The page's size variant: "big" sizes the toolkit's components by the body class "x-big", as the
  // theme's ".zolgui_theme_big" values assume; the start-up script sets it during launch.
  var big = !!g.zolVars.fModernToolkitBig;
  function applyBig() {
    var body = g.document && g.document.body;
    if (body && body.classList) body.classList.toggle("x-big", big);
  }
  Object.defineProperty(g.zolVars, "fModernToolkitBig", {
    configurable: true,
    enumerable: true,
    get: function () { return big; },
    set: function (v) {
      big = !!v;
      applyBig();
    }
  });
  Ext.onReady(applyBig);
})(typeof window !== "undefined" ? window : globalThis);
