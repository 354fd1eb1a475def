// The text of KVHelper's registry script: both programmatic identifiers, and
// the class key, which is replaced whole on registration and removed whole on
// unregistration. CLSID itself is never removed.
#include "registration_script.h"

namespace kvhelper {

const char* const kRegistrationScript = R"rgs(HKCR
{
	KVHelper.Helper.1 = s 'Helper Class'
	{
		CLSID = s '{324BB0EF-19DE-11D5-9136-0050BA8C73D9}'
	}
	KVHelper.Helper = s 'Helper Class'
	{
		CLSID = s '{324BB0EF-19DE-11D5-9136-0050BA8C73D9}'
		CurVer = s 'KVHelper.Helper.1'
	}
	NoRemove CLSID
	{
		ForceRemove {324BB0EF-19DE-11D5-9136-0050BA8C73D9} = s 'Helper Class'
		{
			ProgID = s 'KVHelper.Helper.1'
			VersionIndependentProgID = s 'KVHelper.Helper'
			ForceRemove 'Programmable'
			InprocServer32 = s '%MODULE%'
			{
				val ThreadingModel = s 'Apartment'
			}
			'TypeLib' = s '{324BB0E1-19DE-11D5-9136-0050BA8C73D9}'
		}
	}
}
)rgs";

} // namespace kvhelper
