'''A RemoteDesktop portal for the typing tests: python-dbusmock loads it in place of the
desktop's portal on a session bus of the test's own.

Every request is answered with a Response signal on its request object, after the method's
reply, as the real portal does. Each call is noted as one line in the file the parameter
"log" names ("ready" once the portal is on the bus):
  CreateSession
  SelectDevices types=1 persist=2 restore=TOKEN     (restore= empty without a token)
  Start answer=CODE
  keysym 0xHEX pressed|released
  Close
Parameters: "log" (the file), "answers" (the codes Start answers with, one a call, 0 after
the list runs out: 0 granted, 1 cancelled by the user, 2 refused), "devices" (the
AvailableDeviceTypes, 7 by default). Start grants a keyboard and a new restore token each
time: granted-1, granted-2, ...
'''

import dbus
import dbus.service
from gi.repository import GLib

from dbusmock import mockobject

BUS_NAME = 'org.freedesktop.portal.Desktop'
MAIN_OBJ = '/org/freedesktop/portal/desktop'
MAIN_IFACE = 'org.freedesktop.portal.RemoteDesktop'
SYSTEM_BUS = False

REQUEST_IFACE = 'org.freedesktop.portal.Request'
SESSION_IFACE = 'org.freedesktop.portal.Session'


def note(line):
    with open(STATE['log'], 'a', encoding='utf-8') as log:
        log.write(line + '\n')


STATE = {}


def load(mock, parameters):
    STATE['log'] = parameters['log']
    STATE['answers'] = list(parameters.get('answers', []))
    STATE['granted'] = 0
    mock.AddProperties(MAIN_IFACE, {
        'AvailableDeviceTypes': dbus.UInt32(parameters.get('devices', 7)),
        'version': dbus.UInt32(2),
    })
    note('ready')


def sender_part(sender):
    return sender[1:].replace('.', '_')


def respond(mock, sender, options, code, results):
    path = '%s/request/%s/%s' % (MAIN_OBJ, sender_part(sender), options['handle_token'])
    mock.AddObject(path, REQUEST_IFACE, {}, [('Close', '', '', '')])
    request = mockobject.objects[path]

    def answer():
        request.EmitSignal(REQUEST_IFACE, 'Response', 'ua{sv}',
                           [dbus.UInt32(code), dbus.Dictionary(results, signature='sv')])
        return False

    GLib.idle_add(answer)
    return dbus.ObjectPath(path)


@dbus.service.method(MAIN_IFACE, in_signature='a{sv}', out_signature='o',
                     sender_keyword='sender')
def CreateSession(self, options, sender):
    note('CreateSession')
    session = '%s/session/%s/%s' % (MAIN_OBJ, sender_part(sender),
                                    options['session_handle_token'])
    self.AddObject(session, SESSION_IFACE, {},
                   [('Close', '', '', 'open(%r, "a").write("Close\\n")' % STATE['log'])])
    return respond(self, sender, options, 0, {'session_handle': session})


@dbus.service.method(MAIN_IFACE, in_signature='oa{sv}', out_signature='o',
                     sender_keyword='sender')
def SelectDevices(self, session, options, sender):
    note('SelectDevices types=%d persist=%d restore=%s' % (
        options.get('types', 0), options.get('persist_mode', 0),
        options.get('restore_token', '')))
    return respond(self, sender, options, 0, {})


@dbus.service.method(MAIN_IFACE, in_signature='osa{sv}', out_signature='o',
                     sender_keyword='sender')
def Start(self, session, parent_window, options, sender):
    code = STATE['answers'].pop(0) if STATE['answers'] else 0
    note('Start answer=%d' % code)
    results = {}
    if code == 0:
        STATE['granted'] += 1
        results = {'devices': dbus.UInt32(1),
                   'restore_token': 'granted-%d' % STATE['granted']}
    return respond(self, sender, options, code, results)


@dbus.service.method(MAIN_IFACE, in_signature='oa{sv}iu', out_signature='')
def NotifyKeyboardKeysym(self, session, options, keysym, state):
    note('keysym 0x%x %s' % (keysym, 'pressed' if state else 'released'))
