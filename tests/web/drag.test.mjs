// Dragging switched after the first render: the server writes "_sdrg_(<object>,false)" and
// "_sdrg_(<object>,true)" (the statements of TZolDraggable, checked in the component tests), and
// the classic browser file locks or unlocks the object's drag support, or sets it up the first
// time it is switched on once rendered.
import { test } from "node:test";
import assert from "node:assert/strict";
import { makePage, classicStandIn } from "./harness.mjs";

// O8 as the server names it: a component with drag support (dd) or without, rendered or not.
function standIn({ dd, rendered }) {
  return `
    window.O8 = { rendered: ${rendered}, draggable: ${!dd}, log: [],
      initDraggable: function () { this.log.push("init"); } };
    if (${dd}) O8.dd = { lock: function () { O8.log.push("lock"); }, unlock: function () { O8.log.push("unlock"); } };
  `;
}

const cases = [
  { name: "off with drag support", dd: true, rendered: true, statements: "_sdrg_(O8,false);", draggable: false, log: ["lock"] },
  { name: "off and on again", dd: true, rendered: true, statements: "_sdrg_(O8,false);_sdrg_(O8,true);", draggable: true, log: ["lock", "unlock"] },
  { name: "on without drag support yet", dd: false, rendered: true, statements: "_sdrg_(O8,true);", draggable: true, log: ["init"] },
  { name: "on before the render", dd: false, rendered: false, statements: "_sdrg_(O8,true);", draggable: true, log: [] },
  { name: "off without drag support", dd: false, rendered: true, statements: "_sdrg_(O8,false);", draggable: false, log: [] },
];

for (const c of cases) {
  test(`_sdrg_ switches dragging: ${c.name}`, () => {
    const page = makePage({ loadScripts: ["common", "sync", "classic"], before: classicStandIn + standIn(c) });
    page.run(c.statements);
    assert.equal(page.run("O8.draggable"), c.draggable);
    assert.deepEqual(JSON.parse(page.run("JSON.stringify(O8.log)")), c.log);
  });
}

test("_sdrg_ leaves a destroyed or missing object alone", () => {
  const page = makePage({ loadScripts: ["common", "sync", "classic"], before: classicStandIn + standIn({ dd: true, rendered: true }) });
  page.run("O8.destroyed = true; _sdrg_(O8,true); _sdrg_(null,true);");
  assert.equal(page.run("O8.draggable"), false);
  assert.deepEqual(JSON.parse(page.run("JSON.stringify(O8.log)")), []);
});
