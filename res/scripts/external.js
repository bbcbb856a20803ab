// Injected by the GTK backend into web views. An arrow function of the bridge's limits
// (page_bridge.h), which the backend calls with the numbers, so that C++ and script hold one
// value for each limit.
//
// window.external with the methods its view's owner names, in the page's world. Each argument is
// converted to text here, in the page: numbers as String(n), objects through their own string
// conversion (a conversion that throws is reported as failed). A method's declared parameters
// that a call leaves out are sent as undefined; calls with more than the bridge takes are not
// sent. The property is non-configurable and read-only, so the page can neither replace nor
// delete it, and it takes the place of any window.external the engine itself might offer. The call is dispatched on the frame's window with
// the functions as they were before any page script ran.
((maxText, maxArgs, methods) => {
  const dispatch = EventTarget.prototype.dispatchEvent.bind(window);
  const CallEvent = CustomEvent;
  const stringify = JSON.stringify;
  const toText = String;
  const text = (kind, value) => {
    const converted = toText(value);
    return converted.length > maxText ? {kind: 'failed'} : {kind, text: converted};
  };
  const tag = (value) => {
    switch (typeof value) {
      case 'undefined': return {kind: 'undefined'};
      case 'string': return text('string', value);
      case 'number':
      case 'bigint': return text('number', value);
      case 'boolean': return text('boolean', value);
      default:
        if (value === null) return {kind: 'null'};
        try {
          return text('object', value);
        } catch (error) {
          return {kind: 'failed'};
        }
    }
  };
  const external = {};
  for (const {name, parameters} of methods) {
    // A method as an object literal would have it: named, and no constructor.
    external[name] = {
      [name](...args) {
        if (args.length > maxArgs) return;
        const count = args.length < parameters ? parameters : args.length;
        const tagged = [];
        for (let i = 0; i < count; ++i) tagged[i] = tag(args[i]);
        dispatch(new CallEvent('kelvarin-external',
                               {detail: stringify({method: name, args: tagged})}));
      },
    }[name];
  }
  Object.freeze(external);
  Object.defineProperty(window, 'external',
                        {value: external, configurable: false, enumerable: true, writable: false});
})
