// A mail sending class whose SendMail returns null.
public class KVSendMail {
    public String SendMail(String hostname, String sender, String toAddress, String subject,
                           String replyTo, String message, String fileName, String charset,
                           String headerEncode, String addHtmlPart, String authType,
                           String authUser, String authPassword) {
        return null;
    }
}
