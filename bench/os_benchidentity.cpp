// The identity text of the benchmark programs.
const char* g_pszOsServicesArguments = "<arguments>\n"
                                       "\t<uniquename>osbench</uniquename>\n"
                                       "\t<entity>application</entity>\n"
                                       "</arguments>";
