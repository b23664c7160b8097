'''The desktop portal's settings, as much of them as Brivel reads: the colour scheme of
org.freedesktop.appearance. A python3-dbusmock template for the end-to-end tests' session bus.

Parameters: {"color-scheme": N} (0 no preference, 1 dark, 2 light; default 0).
SetColorScheme(u) on the mock interface changes it and emits SettingChanged, as a desktop does when
the user switches between light and dark.
'''

import dbus
from dbusmock import MOCK_IFACE

BUS_NAME = 'org.freedesktop.portal.Desktop'
MAIN_OBJ = '/org/freedesktop/portal/desktop'
MAIN_IFACE = 'org.freedesktop.portal.Settings'
SYSTEM_BUS = False

APPEARANCE = 'org.freedesktop.appearance'


def appearance(mock):
    return dbus.Dictionary({'color-scheme': dbus.UInt32(mock.color_scheme, variant_level=1)},
                           signature='sv')


def load(mock, parameters):
    mock.color_scheme = int(parameters.get('color-scheme', 0))
    mock.appearance = appearance
    mock.AddProperty(MAIN_IFACE, 'version', dbus.UInt32(2))
    mock.AddMethods(MAIN_IFACE, [
        ('ReadAll', 'as', 'a{sa{sv}}',
         f'ret = dbus.Dictionary({{"{APPEARANCE}": self.appearance(self)}}, signature="sa{{sv}}") '
         f'if not args[0] or "{APPEARANCE}" in args[0] else dbus.Dictionary({{}}, signature="sa{{sv}}")'),
    ])


@dbus.service.method(MOCK_IFACE, in_signature='u', out_signature='')
def SetColorScheme(self, value):
    self.color_scheme = int(value)
    self.EmitSignal(MAIN_IFACE, 'SettingChanged', 'ssv',
                    [APPEARANCE, 'color-scheme', dbus.UInt32(value, variant_level=1)])
