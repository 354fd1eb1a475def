// A mail sending class whose SendMail takes other arguments than the bridge
// looks up.
public class KVSendMail {
    public String SendMail(String hostname) { return "wrong"; }
}
